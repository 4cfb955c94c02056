// The file system's contract, held on the system's implementation (on a temp folder) and on
// the tests' in-memory one, so that tests running on the fake see what the plugin sees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "os/platform.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvalin::os {
namespace {

struct FileSystemUnderTest {
  const char* name;
  std::function<FileSystem&()> files;
  std::function<std::string()> folder;  // an existing folder, ending with the separator
};

class FileSystemContract : public ::testing::TestWithParam<FileSystemUnderTest> {
 protected:
  FileSystem& files = GetParam().files();
  const std::string dir = GetParam().folder();
};

TEST_P(FileSystemContract, CreatesReadsHidesAndDeletesFilesWithChineseNames) {
  const std::string path = dir + "主人.ini";
  EXPECT_FALSE(files.exists(path));
  EXPECT_FALSE(files.remove(path));
  EXPECT_FALSE(files.read(path).has_value());
  EXPECT_FALSE(files.stamp(path).has_value());
  EXPECT_FALSE(files.hide(path));

  ASSERT_TRUE(files.write(path, std::string("a\0b", 3)));
  EXPECT_TRUE(files.exists(path));
  EXPECT_EQ(files.read(path).value(), std::string("a\0b", 3));
  EXPECT_EQ(files.stamp(path).value().size, 3u);
  EXPECT_TRUE(files.hide(path));
  // Rewriting a hidden file keeps it and replaces the content.
  ASSERT_TRUE(files.write(path, "x"));
  EXPECT_EQ(files.read(path).value(), "x");
  ASSERT_EQ(files.appendIfUnchanged(path, files.stamp(path), "yz").outcome, AppendOutcome::kAppended);
  EXPECT_EQ(files.read(path).value(), "xyz");
  EXPECT_TRUE(files.remove(path));
  EXPECT_FALSE(files.exists(path));
}

TEST_P(FileSystemContract, AppendGoesOnOnlyWhileTheFileIsTheOneExpected) {
  const std::string path = dir + "回复ID.ini";
  ASSERT_EQ(files.appendIfUnchanged(path, std::nullopt, "[msgid]\r\n").outcome, AppendOutcome::kAppended);
  // A file expected missing that exists, a stamp that the file no longer has.
  EXPECT_EQ(files.appendIfUnchanged(path, std::nullopt, "1=a\r\n").outcome, AppendOutcome::kChanged);
  const std::optional<FileStamp> first = files.stamp(path);
  ASSERT_EQ(files.appendIfUnchanged(path, first, "1=a\r\n").outcome, AppendOutcome::kAppended);
  EXPECT_EQ(files.appendIfUnchanged(path, first, "2=b\r\n").outcome, AppendOutcome::kChanged);
  // The stamp an append leaves is the one the file then has: the next append may expect it.
  const AppendResult second = files.appendIfUnchanged(path, files.stamp(path), "2=b\r\n");
  ASSERT_EQ(second.outcome, AppendOutcome::kAppended);
  EXPECT_EQ(second.stamp, files.stamp(path));
  ASSERT_EQ(files.appendIfUnchanged(path, second.stamp, "3=c\r\n").outcome, AppendOutcome::kAppended);
  EXPECT_EQ(files.read(path).value(), "[msgid]\r\n1=a\r\n2=b\r\n3=c\r\n");
  // A file expected that is gone is a change too; nothing is made then.
  const std::optional<FileStamp> last = files.stamp(path);
  ASSERT_TRUE(files.remove(path));
  EXPECT_EQ(files.appendIfUnchanged(path, last, "4=d\r\n").outcome, AppendOutcome::kChanged);
  EXPECT_FALSE(files.exists(path));
}

TEST_P(FileSystemContract, MakeFoldersCreatesEveryMissingFolder) {
  const std::string deep = dir + "插件数据" + kPathSeparator + "Corvalin" + kPathSeparator;
  EXPECT_FALSE(files.exists(deep + "f"));
  EXPECT_TRUE(files.makeFolders(deep));
  EXPECT_TRUE(files.makeFolders(deep));  // already there
  EXPECT_TRUE(files.exists(dir + "插件数据"));
  EXPECT_TRUE(files.write(deep + "f", "1"));
  EXPECT_TRUE(files.exists(deep + "f"));
}

TEST_P(FileSystemContract, NoFileInAMissingFolderOrInTheWayOfAFolder) {
  const std::string path = dir + "missing" + kPathSeparator + "f.ini";
  EXPECT_FALSE(files.write(path, "x"));
  EXPECT_EQ(files.appendIfUnchanged(path, std::nullopt, "x").outcome, AppendOutcome::kFailed);
  EXPECT_FALSE(files.exists(path));
  const std::string folder = dir + "sub";
  ASSERT_TRUE(files.makeFolders(folder + kPathSeparator));
  EXPECT_FALSE(files.write(folder, "x"));
  EXPECT_FALSE(files.read(folder).has_value());
  // A file where a folder of the path should be.
  ASSERT_TRUE(files.write(dir + "plain", "x"));
  EXPECT_FALSE(files.makeFolders(dir + "plain" + kPathSeparator + "deeper" + kPathSeparator));
}

TEST_P(FileSystemContract, TheStampChangesWithTheContentAndWithANewFile) {
  const std::string path = dir + "config.ini";
  ASSERT_TRUE(files.write(path, "one"));
  const FileStamp first = files.stamp(path).value();
  EXPECT_EQ(files.stamp(path).value(), first);
  ASSERT_EQ(files.appendIfUnchanged(path, first, "two").outcome, AppendOutcome::kAppended);
  EXPECT_NE(files.stamp(path).value(), first);
}

TEST_P(FileSystemContract, KnowsTheExecutablesFolder) { EXPECT_FALSE(files.executableFolder().empty()); }

testing::TempFolder& sharedTemp() {
  static testing::TempFolder temp;
  return temp;
}

// A fresh folder per test inside one temp folder.
std::string freshSystemFolder() {
  static int n = 0;
  const std::string folder = sharedTemp().path() + "case" + std::to_string(++n) + kPathSeparator;
  EXPECT_TRUE(systemFileSystem().makeFolders(folder));
  return folder;
}

testing::MemoryFileSystem& memory() {
  static testing::MemoryFileSystem files("bot");
  return files;
}

std::string freshMemoryFolder() {
  static int n = 0;
  const std::string folder = std::string("bot") + kPathSeparator + "case" + std::to_string(++n) + kPathSeparator;
  EXPECT_TRUE(memory().makeFolders(folder));
  return folder;
}

INSTANTIATE_TEST_SUITE_P(Implementations, FileSystemContract,
                         ::testing::Values(FileSystemUnderTest{"system", &systemFileSystem, &freshSystemFolder},
                                           FileSystemUnderTest{"memory", &memory, &freshMemoryFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

// What tells a same-second change apart, on the system's own files (the real Win32 calls
// under Wine): a rewrite in place by another program, of the same size, within the same
// second, after the file system's clock has moved on.
TEST(SystemFileSystem, TheStampSeesASameSizeRewriteInPlaceWithinTheSameSecond) {
  testing::TempFolder dir;
  const std::string path = dir.file("config.ini");
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_TRUE(testing::rewriteOutside(path, "[msg]\r\nfrom=AAAA\r\n"));
    const FileStamp before = systemFileSystem().stamp(path).value();
    ASSERT_TRUE(testing::awaitFileClockPast(dir.path(), before.lastWrite));
    ASSERT_TRUE(testing::rewriteOutside(path, "[msg]\r\nfrom=BBBB\r\n"));
    const FileStamp after = systemFileSystem().stamp(path).value();
    // Into the next second: that proves nothing, and is tried again.
    if (after.lastWrite / testing::kStampTicksPerSecond != before.lastWrite / testing::kStampTicksPerSecond) continue;
    EXPECT_EQ(after.size, before.size);
    EXPECT_NE(after.lastWrite, before.lastWrite);
    EXPECT_NE(after, before);
    return;
  }
  FAIL() << "every rewrite crossed into the next second";
}

// What the data folder's look at a missing file relies on: a file made in a folder, or removed
// from it, changes the folder's stamp (taken with the folder's path and its separator).
TEST(SystemFileSystem, AFileMadeOrRemovedChangesItsFoldersStamp) {
  testing::TempFolder dir, clock;  // the scratch writes that tell the clock on go elsewhere
  const std::string path = dir.file("屏蔽.ini");
  const FileStamp empty = systemFileSystem().stamp(dir.path()).value();
  ASSERT_TRUE(testing::awaitFileClockPast(clock.path(), empty.lastWrite));
  ASSERT_TRUE(testing::rewriteOutside(path, "[屏蔽]\r\nG=2\r\n"));
  const FileStamp made = systemFileSystem().stamp(dir.path()).value();
  EXPECT_NE(made, empty);
  ASSERT_TRUE(testing::awaitFileClockPast(clock.path(), made.lastWrite));
  ASSERT_TRUE(testing::rewriteOutside(path, "[屏蔽]\r\nH=2\r\n"));
  EXPECT_EQ(systemFileSystem().stamp(dir.path()).value(), made);  // rewritten in place: no new entry
  ASSERT_TRUE(systemFileSystem().remove(path));
  EXPECT_NE(systemFileSystem().stamp(dir.path()).value(), made);
}

#ifndef _WIN32
mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(testing::nativePath(path).c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(PosixFileSystem, NewFilesAreTheOwnersAloneAndAReplacedFileKeepsItsMode) {
  testing::TempFolder dir;
  const std::string written = dir.file("主人.ini");
  const std::string appended = dir.file("回复ID.ini");
  ASSERT_TRUE(systemFileSystem().write(written, "a"));
  ASSERT_EQ(systemFileSystem().appendIfUnchanged(appended, std::nullopt, "a").outcome, AppendOutcome::kAppended);
  EXPECT_EQ(modeOf(written), 0600u);
  EXPECT_EQ(modeOf(appended), 0600u);
  ASSERT_EQ(::chmod(testing::nativePath(written).c_str(), 0640), 0);
  ASSERT_TRUE(systemFileSystem().write(written, "b"));
  EXPECT_EQ(modeOf(written), 0640u);
}

TEST(PosixFileSystem, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  testing::TempFolder dir;
  const std::string path = dir.file("config.ini");
  ASSERT_TRUE(systemFileSystem().write(path, "old"));
  const uint64_t oldIdentity = systemFileSystem().stamp(path)->identity;
  ASSERT_TRUE(systemFileSystem().write(path, std::string(100000, 'n')));
  // A reader that opened the old file keeps reading the old one: the new file took its place.
  EXPECT_NE(systemFileSystem().stamp(path)->identity, oldIdentity);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(testing::nativePath(dir.path())))
    ++entries;
  EXPECT_EQ(entries, 1u);
}
#endif

}  // namespace
}  // namespace corvalin::os
