// The lifecycle through the real exports: the built plugin is loaded from the test's own
// folder as a host loads it, so its data directory is this folder's 插件数据/Corvalin/.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "datafiles/data_files.h"
#include "loader/plugin_library.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin {
namespace {

using loader::PluginLibrary;

constexpr char kFill = 0x5A;
const std::string kSep = os::kPathSeparator;

std::string pluginDataRoot() { return testing::executableFolder() + kSep + "插件数据"; }
std::string pluginDataDirectory() { return pluginDataRoot() + kSep + "Corvalin" + kSep; }

class PluginExports : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::removeTree(pluginDataRoot());
    std::string error;
    library_ = PluginLibrary::load(testing::executableFolder() + kSep + PluginLibrary::fileName(), &error);
    ASSERT_TRUE(library_) << error;
  }
  void TearDown() override {
    // As a host does before it unloads: a module whose exports ran is freed only after Uninit.
    plugin().Uninit();
    library_.reset();
    testing::removeTree(pluginDataRoot());
  }

  const loader::PluginExports& plugin() const { return library_->exports(); }

  void init(const char* table = "{}") {
    std::array<char, 256> name{}, description{};
    plugin().Init(name.data(), description.data(), table);
  }

  void writeFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(os::systemFileSystem().write(pluginDataDirectory() + name, bytes)) << name;
  }

  std::unique_ptr<PluginLibrary> library_;
};

// The text and its NUL; every byte behind them, inside the buffer and beyond it, as it was.
void expectWrittenWithNul(const std::array<char, 512>& buffer, const std::string& text) {
  EXPECT_EQ(std::string(buffer.data()), text);
  EXPECT_EQ(buffer[text.size()], '\0');
  const auto firstTouched =
      std::find_if(buffer.begin() + text.size() + 1, buffer.end(), [](char c) { return c != kFill; });
  EXPECT_EQ(firstTouched, buffer.end()) << "byte " << (firstTouched - buffer.begin()) << " was written";
}

TEST_F(PluginExports, InitWritesNameAndDescriptionWithTheirNulOnly) {
  std::array<char, 512> name, description;
  name.fill(kFill);
  description.fill(kFill);
  plugin().Init(name.data(), description.data(), "{}");
  expectWrittenWithNul(name, "Corvalin");
  expectWrittenWithNul(description, "接收群聊及好友消息并转发到主人");

  // A second Init repeats the copies, over a buffer the host has reused.
  name.fill(kFill);
  plugin().Init(name.data(), description.data(), "{}");
  expectWrittenWithNul(name, "Corvalin");
}

TEST_F(PluginExports, InitCreatesNothingAndEnableCreatesTheDataDirectoryNextToTheExecutable) {
  init();
  EXPECT_FALSE(os::systemFileSystem().exists(pluginDataRoot()));
  plugin().Enable();
  EXPECT_TRUE(testing::folderExists(pluginDataDirectory()));
  // Enabling again over an existing folder is harmless.
  plugin().Disable();
  plugin().Enable();
  EXPECT_TRUE(testing::folderExists(pluginDataDirectory()));
}

TEST_F(PluginExports, VersionTextIsStableAndTheFirstResultReadableUntilTheNextCall) {
  const char* first = plugin().GetPluginVersion();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "1.0.5");
  EXPECT_STREQ(first, "1.0.5");  // read again: the plugin still owns it
  const char* second = plugin().GetPluginVersion();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "1.0.5");
  for (int i = 0; i < 100; ++i) ASSERT_STREQ(plugin().GetPluginVersion(), "1.0.5");
}

TEST_F(PluginExports, UninitDeletesOnlyTheTransientFilesAndToleratesMissingOnes) {
  init();
  plugin().Enable();
  writeFile("config.ini", "[msg]\r\nfrom=10001\r\n");
  writeFile("复读.ini", "[无艾特复读]\r\n状态=真\r\n");
  writeFile("主人.ini", "[主人]\r\n主人=10001\r\n");
  writeFile("回复ID.ini", "[msgid]\r\n1=10002:abc:1\r\n");

  plugin().Disable();  // changes nothing
  EXPECT_TRUE(os::systemFileSystem().exists(pluginDataDirectory() + "config.ini"));

  plugin().Uninit();
  EXPECT_FALSE(os::systemFileSystem().exists(pluginDataDirectory() + "config.ini"));
  EXPECT_FALSE(os::systemFileSystem().exists(pluginDataDirectory() + "复读.ini"));
  EXPECT_TRUE(os::systemFileSystem().exists(pluginDataDirectory() + "主人.ini"));
  EXPECT_TRUE(os::systemFileSystem().exists(pluginDataDirectory() + "回复ID.ini"));

  plugin().Uninit();  // nothing left to delete
  EXPECT_TRUE(os::systemFileSystem().exists(pluginDataDirectory() + "主人.ini"));
}

TEST_F(PluginExports, UninitWithoutInitOrDataFolderCompletes) {
  plugin().Uninit();
  init();
  plugin().Uninit();
  EXPECT_FALSE(os::systemFileSystem().exists(pluginDataRoot()));
}

TEST_F(PluginExports, NullPointersAreEmptyTextsInEveryCallback) {
  std::array<char, 512> name, description;
  name.fill(kFill);
  description.fill(kFill);
  plugin().Init(name.data(), description.data(), nullptr);
  expectWrittenWithNul(name, "Corvalin");
  plugin().Enable();

  const char* n = nullptr;
  EXPECT_EQ(plugin().onGroupMsg(n, n, n, n, n, n, n, n), 0);
  EXPECT_EQ(plugin().onFriendMsg(n, n, n, n, n, n, n), 0);
  EXPECT_EQ(plugin().onEventMsg(n, n, n, n, n, n, n), 0);
  EXPECT_EQ(plugin().onGuildMsg(n, n, n, n, n, n, n, n, n, n), 0);
  EXPECT_EQ(plugin().onGuildMsg("1", "2", "3", "4", "5", "6", "7", "8", "9", "10"), 0);
  plugin().Disable();
  plugin().Uninit();
  EXPECT_TRUE(testing::folderExists(pluginDataDirectory()));
}

TEST_F(PluginExports, HostTextsAreNeverWritten) {
  init();
  plugin().Enable();
  // Read-only storage would fault on a write; comparing afterwards catches a quieter one.
  static const char kGroup[] = "20001", kSender[] = "10002", kId[] = "msg-1", kText[] = "  监控 ";
  const std::string before = std::string(kGroup) + kSender + kId + kText;
  EXPECT_EQ(plugin().onGroupMsg("", kGroup, kSender, kId, kText, "", "", ""), 0);
  EXPECT_EQ(plugin().onFriendMsg("", kSender, kId, kText, "", "", ""), 0);
  EXPECT_EQ(std::string(kGroup) + kSender + kId + kText, before);
  plugin().Uninit();
}

}  // namespace
}  // namespace corvalin
