// The lifecycle's work on a state of the test's own, over a temporary run directory: the
// parts the exports cannot show (the buffer cut, the master read at Enable, bad folders).
#include "shell/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "monitor/plugin_state.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::shell {
namespace {

const std::string kSep = os::kPathSeparator;

TEST(HostBuffer, CopiesTheTextAndItsNulButNeverMoreThan256Bytes) {
  struct Case {
    size_t textBytes;
    size_t writtenBytes;
    bool nulWritten;
  };
  for (const Case c : {Case{0, 1, true}, Case{8, 9, true}, Case{254, 255, true}, Case{255, 256, true},
                       Case{256, 256, false}, Case{300, 256, false}}) {
    SCOPED_TRACE(c.textBytes);
    std::vector<char> buffer(400, 'x');
    std::string text(c.textBytes, 'a');
    copyToHostBuffer(buffer.data(), text);
    const size_t textKept = c.nulWritten ? c.writtenBytes - 1 : c.writtenBytes;
    EXPECT_EQ(std::string(buffer.data(), textKept), text.substr(0, textKept));
    if (c.nulWritten) {
      EXPECT_EQ(buffer[textKept], '\0');
    }
    EXPECT_EQ(std::string(buffer.begin() + c.writtenBytes, buffer.end()), std::string(400 - c.writtenBytes, 'x'));
  }
  copyToHostBuffer(nullptr, "Corvalin");  // a host without a buffer gets nothing, and no crash
}

TEST(DataDirectory, IsTheRunDirectoryThenTheDataFolderThenThePluginName) {
  EXPECT_EQ(dataDirectoryFor("C:\\Bot", "Corvalin"), "C:\\Bot" + kSep + "插件数据" + kSep + "Corvalin" + kSep);
}

class Lifecycle : public ::testing::Test {
 protected:
  // Init with `runDirectory` as the executable's folder, as the export does.
  void init(const std::string& runDirectory) {
    char name[256], description[256];
    initPlugin(state_, name, description, "{}", runDirectory);
  }
  std::string dataDirectory() const { return state_.dataDirectory.get(); }

  testing::TempFolder temp_;
  monitor::PluginState state_;
};

TEST_F(Lifecycle, EnableCreatesEveryMissingFolderAndReadsTheMaster) {
  const std::string run = temp_.path() + "机器人" + kSep + "运行";
  init(run);
  EXPECT_EQ(dataDirectory(), run + kSep + "插件数据" + kSep + "Corvalin" + kSep);
  EXPECT_FALSE(testing::folderExists(dataDirectory()));

  enablePlugin(state_);
  ASSERT_TRUE(testing::folderExists(dataDirectory()));
  EXPECT_EQ(state_.masterId.get(), "");  // no 主人.ini: no master

  ASSERT_TRUE(state_.dataFolder().write(datafiles::kMasterIdKey, "123456789"));
  EXPECT_EQ(state_.masterId.get(), "");  // read at Enable only
  enablePlugin(state_);
  EXPECT_EQ(state_.masterId.get(), "123456789");
}

TEST_F(Lifecycle, InitReplacesTheDataDirectoryAndTheMasterComesFromTheNewOne) {
  init(temp_.path() + "a");
  enablePlugin(state_);
  ASSERT_TRUE(state_.dataFolder().write(datafiles::kMasterIdKey, "111"));
  init(temp_.path() + "b");
  enablePlugin(state_);
  EXPECT_EQ(state_.masterId.get(), "");
}

// A run directory that runs through a regular file: no folder can be made there, and no
// file read or written; every read gives its default and nothing fails loudly.
TEST_F(Lifecycle, AnUnusableDataDirectoryLeavesTheMasterEmptyAndWritesFailSilently) {
  ASSERT_TRUE(os::systemFileSystem().write(temp_.file("blocker"), "not a folder"));
  init(temp_.file("blocker"));
  enablePlugin(state_);
  EXPECT_FALSE(testing::folderExists(dataDirectory()));
  EXPECT_EQ(state_.masterId.get(), "");

  const datafiles::DataFolder folder = state_.dataFolder();
  EXPECT_FALSE(folder.write(datafiles::kMasterIdKey, "123"));
  EXPECT_EQ(folder.read(datafiles::kMasterIdKey), "");
  EXPECT_EQ(folder.read(datafiles::kTriggerModeKey, "所有人触发"), "所有人触发");
  EXPECT_FALSE(folder.exists(datafiles::kMasterFile));
  uninitPlugin(state_);
  EXPECT_EQ(os::systemFileSystem().read(temp_.file("blocker")), "not a folder");
}

TEST_F(Lifecycle, UninitDeletesTheRepeatFileAndTheSessionFile) {
  init(temp_.path() + "run");
  enablePlugin(state_);
  const datafiles::DataFolder folder = state_.dataFolder();
  ASSERT_TRUE(folder.write(datafiles::kSessionTargetKey, "10001"));
  ASSERT_TRUE(folder.write(datafiles::kRepeatStateKey, "真"));
  ASSERT_TRUE(folder.write(datafiles::kMasterIdKey, "10001"));
  uninitPlugin(state_);
  EXPECT_FALSE(folder.exists(datafiles::kSessionFile));
  EXPECT_FALSE(folder.exists(datafiles::kRepeatFile));
  EXPECT_EQ(folder.read(datafiles::kMasterIdKey), "10001");
}

}  // namespace
}  // namespace corvalin::shell
