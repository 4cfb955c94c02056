// The real plugin when its data folder goes wrong under it: deleted during a session, made
// read-only, replaced by a file; 回复ID.ini cut short or overwritten with garbage. Every
// command is still answered, nothing crashes, and all works again once the folder is back.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";
// What a command answers when its data file could not be written.
constexpr char kNotWritten[] = "操作失败：数据文件无法写入";

// The number a forward text invites the master to answer: "可用「回复" n "  xxx」".
int forwardNumber(const std::string& text) {
  const std::string before = "┃可用「回复";
  const size_t at = text.find(before);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + before.size());
}

class DataFolderFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    preparePluginDataFolder(kMaster);
    std::string error;
    plugin_ = loadEnabledPlugin(&error);
    ASSERT_TRUE(plugin_) << error;
  }
  void TearDown() override {
#ifndef _WIN32
    ::chmod(nativePath(pluginDataFolder()).c_str(), 0755);
#endif
    if (plugin_) plugin_->exports().Uninit();
    plugin_.reset();
    removeTree(pluginDataFolder());
  }
  const loader::PluginExports& api() const { return plugin_->exports(); }

  // The answers to one message from the master in its one-to-one chat.
  std::vector<std::string> master(const std::string& text) {
    FakeHost::instance().reset();
    api().onFriendMsg(nullptr, kMaster, "mm", text.c_str(), nullptr, nullptr, nullptr);
    std::vector<std::string> answers;
    for (const HostCall& call : FakeHost::instance().calls()) answers.push_back(call.text);
    return answers;
  }
  // Forwards one group message; the number its forward shows, or -1 when none was sent.
  int forward(const std::string& messageId) {
    FakeHost::instance().reset();
    api().onGroupMsg(nullptr, "G1", "U1", messageId.c_str(), "hello", nullptr, nullptr, nullptr);
    const auto calls = FakeHost::instance().calls();
    return calls.size() == 1 ? forwardNumber(calls[0].text) : -1;
  }
  // The message id 查询 reports for a number.
  std::string queriedMessage(int number) {
    const auto answers = master("查询" + std::to_string(number));
    return answers.size() == 3 ? answers[2] : "<" + std::to_string(answers.size()) + " answers>";
  }
  // The commands that need no file still answer; those that need one answer their failure:
  // a code that could not be stored is not shown in the log either.
  void expectCommandsAnswered() {
    EXPECT_EQ(master("#设置主人"), std::vector<std::string>{kNotWritten});
    EXPECT_EQ(master("#设置主人0000000000"), std::vector<std::string>{"验证码错误"});
    EXPECT_EQ(master("查询1"), std::vector<std::string>{"ID不存在，请重新输入"});
    EXPECT_EQ(master("删除所有ID"), std::vector<std::string>{"删除成功"});
  }
  // The folder comes back with the master's file, as from a backup, and Enable reads it.
  void expectRecovered() {
    ASSERT_TRUE(os::systemFileSystem().makeFolders(pluginDataFolder()));
    ASSERT_TRUE(os::systemFileSystem().write(pluginDataFolder() + "主人.ini",
                                             std::string("[主人]\r\n主人=") + kMaster + "\r\n"));
    api().Enable();
    EXPECT_EQ(master("监控"), std::vector<std::string>{"开始"});
    EXPECT_EQ(forward("back-1"), 1);
    EXPECT_EQ(forward("back-2"), 2);
    EXPECT_EQ(queriedMessage(2), "消息ID：back-2");
  }

  std::unique_ptr<loader::PluginLibrary> plugin_;
};

TEST_F(DataFolderFaults, DeletedDuringASessionAndBroughtBackByEnable) {
  ASSERT_EQ(master("监控"), std::vector<std::string>{"开始"});
  ASSERT_EQ(forward("a"), 1);
  removeTree(pluginDataFolder());
  // No config.ini, no session: nothing is forwarded, the commands still answer.
  EXPECT_EQ(forward("b"), -1);
  expectCommandsAnswered();
  api().Disable();
  api().Enable();
  EXPECT_TRUE(folderExists(pluginDataFolder()));
  expectRecovered();
}

#ifndef _WIN32
TEST_F(DataFolderFaults, ReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  ASSERT_EQ(::chmod(nativePath(pluginDataFolder()).c_str(), 0555), 0);
  // The session cannot be written: the answer says so, and no session is open afterwards.
  EXPECT_EQ(master("监控"), std::vector<std::string>{kNotWritten});
  EXPECT_EQ(forward("a"), -1);
  expectCommandsAnswered();
  ASSERT_EQ(::chmod(nativePath(pluginDataFolder()).c_str(), 0755), 0);
  expectRecovered();
}
#endif

TEST_F(DataFolderFaults, ReplacedByAFile) {
  ASSERT_EQ(master("监控"), std::vector<std::string>{"开始"});
  removeTree(pluginDataFolder());
  std::string folder = pluginDataFolder();
  folder.pop_back();
  ASSERT_TRUE(os::systemFileSystem().write(folder, "not a folder"));
  EXPECT_EQ(master("监控"), std::vector<std::string>{kNotWritten});
  EXPECT_EQ(forward("a"), -1);
  expectCommandsAnswered();
  api().Enable();  // cannot create the folder over the file: not reported
  ASSERT_TRUE(os::systemFileSystem().remove(folder));
  expectRecovered();
}

TEST_F(DataFolderFaults, RegistryCutShortKeepsNumbersUnique) {
  ASSERT_EQ(master("监控"), std::vector<std::string>{"开始"});
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(forward("m" + std::to_string(i)), i);
  const std::string path = pluginDataFolder() + "回复ID.ini";
  std::string bytes = os::systemFileSystem().read(path).value();
  ASSERT_TRUE(os::systemFileSystem().write(path, bytes.substr(0, bytes.size() - 5)));  // in the middle of entry 3
  std::set<int> shown;
  for (int i = 4; i <= 6; ++i) {
    const int number = forward("n" + std::to_string(i));
    EXPECT_TRUE(shown.insert(number).second) << "number " << number << " shown twice";
    EXPECT_EQ(queriedMessage(number), "消息ID：n" + std::to_string(i));
  }
  EXPECT_EQ(queriedMessage(2), "消息ID：m2");
}

TEST_F(DataFolderFaults, RegistryOfGarbageKeepsNumbersUnique) {
  ASSERT_EQ(master("监控"), std::vector<std::string>{"开始"});
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  garbage[100] = '\0';
  for (const std::string& content : {garbage, std::string("\0\0[msgid]\r\n1=", 13), std::string("[msgid]\r\n=\r\n=")}) {
    SCOPED_TRACE(::testing::Message() << "registry of " << content.size() << " bytes");
    ASSERT_TRUE(os::systemFileSystem().write(pluginDataFolder() + "回复ID.ini", content));
    std::set<int> shown;
    for (int i = 0; i < 4; ++i) {
      const int number = forward("g" + std::to_string(i));
      EXPECT_GT(number, 0);
      EXPECT_TRUE(shown.insert(number).second) << "number " << number << " shown twice";
      EXPECT_EQ(queriedMessage(number), "消息ID：g" + std::to_string(i));
    }
  }
  EXPECT_EQ(master("删除所有ID"), std::vector<std::string>{"删除成功"});
  EXPECT_EQ(forward("after"), 1);
}

}  // namespace
}  // namespace corvalin::testing
