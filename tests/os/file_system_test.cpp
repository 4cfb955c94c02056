#include "os/file_system.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace corvalin::os {
namespace {

TEST(FileSystem, CreatesReadsHidesAndDeletesFilesWithChineseNames) {
  testing::TempFolder dir;
  const std::string path = dir.file("主人.ini");
  EXPECT_FALSE(fileExists(path));
  EXPECT_FALSE(deleteFile(path));
  EXPECT_FALSE(readFileBytes(path).has_value());

  ASSERT_TRUE(writeFileBytes(path, std::string("a\0b", 3)));
  EXPECT_TRUE(fileExists(path));
  EXPECT_EQ(readFileBytes(path).value(), std::string("a\0b", 3));
  EXPECT_TRUE(setFileAttributes(path, kAttributeHidden));
  // Rewriting a hidden file keeps it and replaces the content.
  ASSERT_TRUE(writeFileBytes(path, "x"));
  EXPECT_EQ(readFileBytes(path).value(), "x");
  EXPECT_TRUE(deleteFile(path));
  EXPECT_FALSE(fileExists(path));
}

TEST(FileSystem, MakeDirectoriesCreatesEveryMissingFolder) {
  testing::TempFolder dir;
  const std::string deep = dir.path() + "插件数据" + kPathSeparator + "Corvalin" + kPathSeparator;
  EXPECT_FALSE(fileExists(deep + "f"));
  EXPECT_TRUE(makeDirectories(deep));
  EXPECT_TRUE(makeDirectories(deep));  // already there
  EXPECT_TRUE(writeFileBytes(deep + "f", "1"));
  EXPECT_TRUE(fileExists(deep + "f"));
}

TEST(FileSystem, WritingIntoAMissingFolderFails) {
  testing::TempFolder dir;
  const std::string path = dir.path() + "missing" + kPathSeparator + "f.ini";
  EXPECT_FALSE(writeFileBytes(path, "x"));
  EXPECT_FALSE(fileExists(path));
}

}  // namespace
}  // namespace corvalin::os
