// The portable store when the file system fails under it: a write that cannot happen whole
// leaves the file as it was.
#include <gtest/gtest.h>

#include "datafiles/ini_store.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace corvalin::datafiles {
namespace {

using testing::FileOperation;

// Stacks the store on a file system that fails a chosen call, itself laid over one in memory. The
// members are declared in that order because each is built from the one before. The starting bytes
// and the byte checks go straight to memory_, past the injected failures, so they show what is
// really stored.
class PortableStoreFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(memory_.makeFolders("bot/"));
    ASSERT_TRUE(memory_.write(kPath, kBefore));
  }
  static constexpr char kPath[] = "bot/主人.ini";
  static constexpr char kBefore[] = "[主人]\r\n主人=M\r\n[设置]\r\n触发模式=主人触发\r\n";
  testing::MemoryFileSystem memory_;
  testing::FaultyFileSystem faulty_{memory_};
  PortableIniStore store_{faulty_};
};

TEST_F(PortableStoreFaults, AFileThatCannotBeReadIsNotOverwritten) {
  faulty_.failNth(FileOperation::kRead, 1);
  EXPECT_FALSE(store_.write(kPath, "验证码", "验证码", "0123456789"));
  EXPECT_EQ(memory_.read(kPath), kBefore);
}

TEST_F(PortableStoreFaults, AFailedReplaceKeepsTheOldBytes) {
  faulty_.failNth(FileOperation::kWrite, 1);
  EXPECT_FALSE(store_.write(kPath, "主人", "主人", "N"));
  EXPECT_EQ(memory_.read(kPath), kBefore);
  // Only the first write was set to fail, so this read through the same store works and finds the
  // old value.
  EXPECT_EQ(store_.read(kPath, "主人", "主人"), "M");
}

TEST_F(PortableStoreFaults, AnUnreadableFileGivesTheDefault) {
  faulty_.failNth(FileOperation::kRead, 1);
  EXPECT_EQ(store_.read(kPath, "设置", "触发模式", "所有人触发"), "所有人触发");
}

}  // namespace
}  // namespace corvalin::datafiles
