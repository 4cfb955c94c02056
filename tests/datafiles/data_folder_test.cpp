// Bad data folders: reads give their defaults, writes fail without a word, nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/data_files.h"
#include "ini_store_cases.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::datafiles {
namespace {

class UnusableDataFolder : public ::testing::TestWithParam<StoreUnderTest> {
 protected:
  void expectDefaultsAndSilentFailures(const DataFolder& folder) {
    EXPECT_FALSE(folder.write(kMasterIdKey, "123"));
    EXPECT_FALSE(folder.write(kSessionTargetKey, "10001"));
    EXPECT_EQ(folder.read(kMasterIdKey), "");
    EXPECT_EQ(folder.read(kTriggerModeKey, "所有人触发"), "所有人触发");
    EXPECT_EQ(folder.read(kTriggerModeKey, "'q'"), "'q'");  // unlike a missing file's, kept whole
    EXPECT_EQ(folder.read(kRegistryFile, kRegistrySection, "1"), "");
    EXPECT_FALSE(folder.exists(kSessionFile));
    EXPECT_FALSE(folder.hide(kMasterFile));
    EXPECT_TRUE(folder.remove(kSessionFile));  // a missing file is no error
    EXPECT_TRUE(folder.keys(kMuteFile, kMuteSection).empty());
    EXPECT_FALSE(folder.removeEvery(kMuteFile, kMuteSection, "1"));  // the folder is missing, not the key
    EXPECT_FALSE(GetParam().store->write(folder.pathOf(kMasterFile), "主人", "主人", "1"));
  }

  testing::TempFolder temp_;
};

TEST_P(UnusableDataFolder, Missing) {
  const DataFolder folder(temp_.path() + "缺" + os::kPathSeparator, *GetParam().store, os::systemFileSystem());
  expectDefaultsAndSilentFailures(folder);
  EXPECT_FALSE(testing::folderExists(folder.directory()));
}

TEST_P(UnusableDataFolder, RunsThroughAFile) {
  ASSERT_TRUE(os::systemFileSystem().write(temp_.file("file"), "x"));
  expectDefaultsAndSilentFailures(
      DataFolder(temp_.file("file") + os::kPathSeparator, *GetParam().store, os::systemFileSystem()));
  EXPECT_EQ(os::systemFileSystem().read(temp_.file("file")), "x");
}

TEST_P(UnusableDataFolder, HoldsFoldersWhereTheFilesShouldBe) {
  const DataFolder folder(temp_.path(), *GetParam().store, os::systemFileSystem());
  for (const char* name : {kMasterFile, kSessionFile, kRegistryFile, kMuteFile})
    ASSERT_TRUE(os::systemFileSystem().makeFolders(folder.pathOf(name) + os::kPathSeparator));
  EXPECT_FALSE(folder.write(kMasterIdKey, "123"));
  EXPECT_EQ(folder.read(kMasterIdKey), "");
  EXPECT_EQ(folder.read(kTriggerModeKey, "所有人触发"), "所有人触发");
  EXPECT_EQ(folder.read(kRegistryFile, kRegistrySection, "1"), "");
  EXPECT_FALSE(GetParam().store->write(folder.pathOf(kMasterFile), "主人", "主人", "1"));
  EXPECT_TRUE(folder.keys(kMuteFile, kMuteSection).empty());
  EXPECT_FALSE(folder.removeEvery(kMuteFile, kMuteSection, "1"));
  EXPECT_TRUE(testing::folderExists(folder.pathOf(kMasterFile)));
}

INSTANTIATE_TEST_SUITE_P(Stores, UnusableDataFolder, ::testing::ValuesIn(storesUnderTest()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvalin::datafiles
