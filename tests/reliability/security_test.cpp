// The protections where outside text meets the plugin's files, its script engine and the
// master's rights, through the real library.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "datafiles/data_files.h"
#include "monitor/thread_count.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";

class Security : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    preparePluginDataFolder(kMaster);
    std::string error;
    plugin_ = loadEnabledPlugin(&error);
    ASSERT_TRUE(plugin_) << error;
  }
  void TearDown() override {
    plugin_->exports().Uninit();
    plugin_.reset();
    removeTree(pluginDataFolder());
  }
  const loader::PluginExports& api() const { return plugin_->exports(); }
  std::string file(const std::string& name) const {
    return os::systemFileSystem().read(pluginDataFolder() + name).value_or("");
  }
  std::string read(const datafiles::IniKey& key) const {
    return datafiles::DataFolder(pluginDataFolder(), datafiles::systemIniStore(), os::systemFileSystem()).read(key);
  }

  std::unique_ptr<loader::PluginLibrary> plugin_;
};

// Ids are the host's texts: one holding a line break and a section of its own stays one value.
TEST_F(Security, AnIdWithLineBreaksNeitherAddsAKeyNorASection) {
  const std::string injected = "G1\r\n[主人]\r\n主人=ATTACKER\r\n[msgid]\r\n7=x:y:1";
  ASSERT_EQ(api().onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr), 0);
  api().onGroupMsg(nullptr, injected.c_str(), "U1", "m1", "hello", nullptr, nullptr, nullptr);
  const std::string registry = file("回复ID.ini");
  // The number of the first encoded entry in a section of its own, the header and one entry.
  EXPECT_EQ(std::count(registry.begin(), registry.end(), '\n'), 4) << registry;
  EXPECT_EQ(registry.find("\r\n[主人]"), std::string::npos);
  // 查询 reads the entry back as it came: the group id whole, line breaks and ":" included.
  FakeHost::instance().reset();
  api().onFriendMsg(nullptr, kMaster, "q", "查询1", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().calls(), (std::vector<HostCall>{privateSend(kMaster, "消息类型：群聊", "q"),
                                                                 privateSend(kMaster, "群聊ID：" + injected, "q"),
                                                                 privateSend(kMaster, "消息ID：m1", "q")}));

  // The callback id from the event's JSON and the group id of the press.
  api().onGroupMsg(nullptr, "G1", "U1", "m3", "无艾特复读", nullptr, nullptr, nullptr);
  const std::string event = "{\"id\":\"cb\\r\\n[无艾特复读]\\r\\n群ID=EVIL\"}";
  const std::string group = "G1\r\n状态=真";
  EXPECT_EQ(api().onEventMsg(nullptr, "INTERACTION_CREATE", group.c_str(), kMaster, "ev", "艾特", event.c_str()), 1);
  const std::string repeat = file("复读.ini");
  EXPECT_EQ(std::count(repeat.begin(), repeat.end(), '\n'), 4) << repeat;  // the section and its three keys
  EXPECT_EQ(read(datafiles::kCallbackGroupKey), "G1  状态=真");
  EXPECT_EQ(read(datafiles::kMasterIdKey), kMaster);
}

// Chat ids holding the characters that the registry file gives a meaning ("[", "]", ":",
// "=", "%", line breaks, control bytes): every forward gets a number of its own, none is
// skipped, and 查询 and 回复 reach exactly the chat it came from.
TEST_F(Security, RegistryIdsWithFormatCharactersKeepTheirNumbersAndTargets) {
  struct Source {
    bool group;
    std::string chat;
  };
  std::vector<Source> sources = {{true, "g[2]"}};
  for (int i = 0; i < 13; ++i) sources.push_back({true, "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A" + std::to_string(10 + i)});
  for (const char* id : {"g6:x:1", "g=1", "[msgid]", "100%", "%3A", "g\r\n5=x:y:1", "\t", "\x1F", " g", "癧]"})
    sources.push_back({true, id});
  for (const char* id : {"a=b", ":", "[", "]", "=", "%", "\r", "\n"}) sources.push_back({false, id});

  ASSERT_EQ(api().onFriendMsg(nullptr, kMaster, "open", "监控", nullptr, nullptr, nullptr), 0);
  std::set<int> numbers;
  for (size_t i = 0; i < sources.size(); ++i) {
    FakeHost::instance().reset();
    const std::string messageId = "f" + std::to_string(i);
    if (sources[i].group) {
      api().onGroupMsg(nullptr, sources[i].chat.c_str(), "U1", messageId.c_str(), "x", nullptr, nullptr, nullptr);
    } else {
      api().onFriendMsg(nullptr, sources[i].chat.c_str(), messageId.c_str(), "x", nullptr, nullptr, nullptr);
    }
    const auto forwards = FakeHost::instance().callsOf(kSendPrivate);
    ASSERT_EQ(forwards.size(), 1u) << i;
    const std::string& text = forwards[0].text;
    const size_t at = text.find("┃可用「回复");
    ASSERT_NE(at, std::string::npos);
    numbers.insert(std::atoi(text.c_str() + at + std::string("┃可用「回复").size()));
  }
  std::set<int> expected;
  for (int n = 1; n <= static_cast<int>(sources.size()); ++n) expected.insert(n);
  EXPECT_EQ(numbers, expected);
  std::cout << sources.size() << " forwards, " << numbers.size() << " distinct numbers\n";

  size_t reached = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    SCOPED_TRACE(i);
    const std::string number = std::to_string(i + 1);
    const std::string messageId = "f" + std::to_string(i);
    FakeHost::instance().reset();
    api().onFriendMsg(nullptr, kMaster, "q", ("查询" + number).c_str(), nullptr, nullptr, nullptr);
    api().onFriendMsg(nullptr, kMaster, "r", ("回复" + number + " hi").c_str(), nullptr, nullptr, nullptr);
    const std::vector<HostCall> expectedCalls = {
        privateSend(kMaster, source.group ? "消息类型：群聊" : "消息类型：好友", "q"),
        privateSend(kMaster, (source.group ? "群聊ID：" : "好友ID：") + source.chat, "q"),
        privateSend(kMaster, "消息ID：" + messageId, "q"),
        source.group ? groupSend(source.chat, "hi", messageId) : privateSend(source.chat, "hi", messageId),
        privateSend(kMaster, "发送成功", "r"),
    };
    const std::vector<HostCall> calls = FakeHost::instance().calls();
    EXPECT_EQ(calls, expectedCalls);
    reached += calls == expectedCalls;
  }
  std::cout << reached << " of " << sources.size() << " entries: the query and the reply reached their own chat\n";
  const std::string registry = file("回复ID.ini");
  // The header, one line per entry, and the section naming the first encoded entry.
  EXPECT_EQ(static_cast<size_t>(std::count(registry.begin(), registry.end(), '\n')), sources.size() + 3) << registry;
}

// The event's JSON is data: a text that would change the document if it ran as script yields
// no callback id, and one that would never end returns at once.
TEST_F(Security, TheEventTextIsNeverRunAsScript) {
  for (const std::string text :
       {"da = {\"id\": \"RAN\"}", "(function(){ da.id = 'RAN'; return {id: 'RAN'} })()", "while (true) {}"}) {
    SCOPED_TRACE(text);
    api().onGroupMsg(nullptr, "G1", "U1", "m", "无艾特复读", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(api().onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "艾特", text.c_str()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(read(datafiles::kCallbackIdKey), "");
  }
  // The host's answer to a send is data too: script in it does not make the sender resend.
  FakeHost::instance().setResponder(
      [](const HostCall&) { return std::string("{\"message\": (function(){ return '接口调用超过频率限制' })()}"); });
  const size_t threads = processThreadCount();
  api().onFriendMsg(nullptr, "U1", "m", "复读x 1", nullptr, nullptr, nullptr);
  // The outbox's worker sends the repetition and leaves: a send it took as refused would keep
  // it waiting to resend.
  ASSERT_TRUE(
      waitUntil([&] { return !FakeHost::instance().callsOf(kSendPrivate).empty() && processThreadCount() == threads; },
                std::chrono::seconds(20)));
  EXPECT_EQ(FakeHost::instance().callsOf(kSendPrivate).size(), 1u);
}

// An event text nested too deep for the script engine's reader (which would exhaust the
// stack of the host's thread) reads as a text that does not parse: the "测试" press still
// toggles the session, quoting the empty reference, and the host lives on.
TEST_F(Security, ADeeplyNestedEventTextReadsAsNoJson) {
  for (const size_t depth : {size_t{20000}, size_t{1000000}}) {
    SCOPED_TRACE(depth);
    const std::string text = "{\"id\":\"deep\",\"d\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    for (const char* answer : {"开始", "结束"}) {
      FakeHost::instance().reset();
      EXPECT_EQ(api().onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "测试", text.c_str()), 0);
      const HostCall acknowledged{kAnswerInteraction, "ev", "", "", "", 0};
      EXPECT_EQ(FakeHost::instance().calls(), (std::vector<HostCall>{acknowledged, groupSend("G1", answer, "")}));
      EXPECT_EQ(os::systemFileSystem().exists(pluginDataFolder() + "config.ini"), std::string(answer) == "开始");
    }
  }
}

// The verification code reaches the host's log and 主人.ini, nothing else; and no one can
// compute it from their id and the time: two codes drawn in the same second differ (the
// first is spent before the second is drawn: until then every request shows the first).
TEST_F(Security, TheVerificationCodeStaysInTheLogAndTheMasterFile) {
  std::set<std::string> codes;
  for (int i = 0; i < 2; ++i) {
    FakeHost::instance().reset();
    api().onGroupMsg(nullptr, "G1", "U1", "m", "#设置主人", nullptr, nullptr, nullptr);
    const auto logs = FakeHost::instance().callsOf(kWriteLog);
    ASSERT_EQ(logs.size(), 1u);
    const std::string code = logs[0].text.substr(logs[0].text.size() - 10);
    codes.insert(code);
    for (const HostCall& call : FakeHost::instance().calls()) {
      if (call.operation == kWriteLog) continue;
      EXPECT_EQ(call.text.find(code), std::string::npos) << "the code was sent to a chat";
    }
    for (const auto& entry : std::filesystem::directory_iterator(nativePath(pluginDataFolder()))) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const bool masterFile = entry.path().filename() == nativePath(pluginDataFolder() + "主人.ini").filename();
      EXPECT_EQ(bytes.find(code) != std::string::npos, masterFile) << entry.path();
    }
    api().onGroupMsg(nullptr, "G1", "U1", "v", ("#设置主人" + code).c_str(), nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(codes.size(), 2u);
}

// Another user asking for codes every 10 ms cannot keep the operator from binding: while the
// code is valid each request shows the same code again. Each of the operator's attempts asks
// for the code, reads it from the last line of the host's log, and sends it back, with the
// other user's requests running before the reading and between reading and sending.
TEST_F(Security, RequestsOfOthersCannotDenyTheBinding) {
  constexpr int kAttempts = 200;
  const std::string prefix = "「Corvalin」验证码：";
  const std::string operatorId = "OPERATOR00011122233344";
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
  std::thread other([&] {
    while (!stop) {
      api().onGroupMsg(nullptr, "G1", "OTHER0001112223334", "o", "#设置主人", nullptr, nullptr, nullptr);
      ++requests;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const auto awaitRequests = [&](int count) {
    const int until = requests + count;
    while (requests < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  int bound = 0;
  int fewestBetween = std::numeric_limits<int>::max();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string messageId = "v" + std::to_string(attempt);
    api().onFriendMsg(nullptr, operatorId.c_str(), "r", "#设置主人", nullptr, nullptr, nullptr);
    awaitRequests(2);
    const auto logs = FakeHost::instance().callsOf(kWriteLog);
    ASSERT_FALSE(logs.empty());
    ASSERT_TRUE(logs.back().text.starts_with(prefix)) << logs.back().text;
    const std::string code = logs.back().text.substr(prefix.size());
    const int before = requests;
    awaitRequests(2);
    fewestBetween = std::min(fewestBetween, requests - before);
    api().onFriendMsg(nullptr, operatorId.c_str(), messageId.c_str(), ("#设置主人" + code).c_str(), nullptr, nullptr,
                      nullptr);
    for (const HostCall& call : FakeHost::instance().callsOf(kSendPrivate)) {
      if (call.reference == messageId) bound += call == privateSend(operatorId, "设置主人成功", messageId);
    }
  }
  stop = true;
  other.join();
  EXPECT_EQ(bound, kAttempts);
  EXPECT_EQ(read(datafiles::kMasterIdKey), operatorId);
  std::cout << bound << " of " << kAttempts << " attempts bound; " << requests << " requests of the other user ran, "
            << "at least " << fewestBetween << " between reading a code and sending it\n";
}

// The host's log tells the operator of a new master, by the id as forwards show it.
TEST_F(Security, AChangeOfMasterIsLogged) {
  api().onFriendMsg(nullptr, "NEWMASTER000111222333", "r", "#设置主人", nullptr, nullptr, nullptr);
  const auto logs = FakeHost::instance().callsOf(kWriteLog);
  ASSERT_EQ(logs.size(), 1u);
  const std::string code = logs[0].text.substr(logs[0].text.size() - 10);
  FakeHost::instance().reset();
  api().onFriendMsg(nullptr, "NEWMASTER000111222333", "v", ("#设置主人" + code).c_str(), nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().calls(),
            (std::vector<HostCall>{privateSend("NEWMASTER000111222333", "设置主人成功", "v"),
                                   logLine("「Corvalin」主人已变更：┃NEWMASTER0...")}));
}

// Natively the plugin creates 主人.ini, which holds the pending code, readable and writable by
// its owner only (Windows has no such mode: the file is hidden there).
TEST_F(Security, TheMasterFileIsCreatedForItsOwnerOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "no POSIX file mode on Windows";
#else
  const std::string path = pluginDataFolder() + "主人.ini";
  ASSERT_TRUE(os::systemFileSystem().remove(path));
  api().onFriendMsg(nullptr, "U1", "r", "#设置主人", nullptr, nullptr, nullptr);
  ASSERT_TRUE(os::systemFileSystem().exists(path));
  const auto permissions = std::filesystem::status(nativePath(path)).permissions();
  EXPECT_EQ(permissions, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::cout << "the master file was created with mode " << std::oct << static_cast<unsigned>(permissions) << std::dec
            << "\n";
#endif
}

// With no master bound, a message without a sender is not the master's.
TEST_F(Security, NoSenderIsTheMasterWhileNoneIsBound) {
  plugin_->exports().Uninit();
  preparePluginDataFolder("");
  api().Enable();
  for (const char* sender : {static_cast<const char*>(nullptr), ""}) {
    FakeHost::instance().reset();
    api().onFriendMsg(nullptr, sender, "m", "监控", nullptr, nullptr, nullptr);
    api().onEventMsg(nullptr, "INTERACTION_CREATE", "G1", sender, "ev", "测试", "{\"id\":\"r\"}");
    EXPECT_TRUE(FakeHost::instance().calls().empty());
    EXPECT_FALSE(os::systemFileSystem().exists(pluginDataFolder() + "config.ini"));
  }
}

}  // namespace
}  // namespace corvalin::testing
