// The upgrade from the release before the stored-data encoding, through the real libraries:
// that release's plugin (CORVALIN_PREVIOUS_PLUGIN, built from this repository's history) lives
// a life in the data folder, as an operator's would go: the master bound, the trigger mode set,
// repeat jobs, a session, forwards from ids that hold the registry file's own characters; it
// answers 查询 and 回复 for every number. Then this build starts on the same folder: it answers
// each of them as that release did, numbers the next forwards with fresh numbers, and leaves
// the bytes of the old files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/plugin_data_folder.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "8F3A2C1D9E7B4A6F0C5D2E8B1A3F7C9D";
constexpr char kOther[] = "5E6F7A8B9C0D1E2F3A4B5C6D7E8F9A0B";
constexpr char kMember[] = "A9B8C7D6E5F40312ABCDEF0123456789";
constexpr char kRepeatGroup[] = "B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6";

// A chat that sends a message to be forwarded: a group (through a member) or a friend.
struct Source {
  bool group;
  std::string chat;
  std::string messageId;
};

// The old life's forwards. The ids hold what the old release stored as it came: "%" and two
// hex digits, which this build would otherwise decode; ":", which splits an entry; "=", which
// adds a key to the count; "[", which stopped the old count; line breaks; GBK characters.
// The last one comes after the "[": the old release numbered it, but never counted it.
const std::vector<Source> kOldForwards = {
    {false, "D41D8CD98F00B204E9800998ECF8427E", "p1"},
    {true, "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C", "g1"},
    {false, "user%41x", "f%3Ax"},
    {true, "grp%20two", "g2"},
    {false, "a:b", "p3"},
    {true, "g=1", "g4"},
    {false, "crlf\r\nid", "p5"},
    {true, "群组甲", "群消息六"},
    {true, "g[1]", "b2"},
    {false, "3C4D5E6F7A8B9C0D1E2F3A4B5C6D7E8F", "p7"},
};

// This build's forwards once it took the folder over: a plain id, and one stored encoded.
const std::vector<Source> kNewForwards = {
    {true, "E1F2A3B4C5D6E7F8A9B0C1D2E3F4A5B6", "n1"},
    {false, "new:id%41", "n:2"},
};

class Plugin {
 public:
  explicit Plugin(const std::string& file) {
    std::string error;
    library_ = loadEnabledPlugin(&error, {}, file);
    EXPECT_TRUE(library_) << file << ": " << error;
  }
  ~Plugin() {
    if (library_) library_->exports().Uninit();
  }
  bool loaded() const { return library_ != nullptr; }

  // The host calls of one message, once `settled` holds of them (at once, for most).
  std::vector<HostCall> friendSays(const std::string& sender, const std::string& id, const std::string& text,
                                   size_t calls = 0) {
    FakeHost::instance().reset();
    library_->exports().onFriendMsg(nullptr, sender.c_str(), id.c_str(), text.c_str(), nullptr, nullptr, nullptr);
    return callsOnceThereAre(calls);
  }
  std::vector<HostCall> groupSays(const std::string& group, const std::string& id, const std::string& text,
                                  size_t calls = 0) {
    FakeHost::instance().reset();
    library_->exports().onGroupMsg(nullptr, group.c_str(), kMember, id.c_str(), text.c_str(), nullptr, nullptr,
                                   nullptr);
    return callsOnceThereAre(calls);
  }
  int32_t press(const std::string& group, const std::string& eventId, const std::string& json) {
    FakeHost::instance().reset();
    return library_->exports().onEventMsg(nullptr, "INTERACTION_CREATE", group.c_str(), kMaster, eventId.c_str(),
                                          "艾特", json.c_str());
  }
  std::vector<HostCall> forward(const Source& source) {
    return source.group ? groupSays(source.chat, source.messageId, "消息")
                        : friendSays(source.chat, source.messageId, "消息");
  }

  // What the master is told for 查询n, then for 回复n: one list of host calls per number.
  std::vector<std::vector<HostCall>> queryAndReplyToEach(int numbers) {
    std::vector<std::vector<HostCall>> answers;
    for (int n = 1; n <= numbers; ++n) {
      std::vector<HostCall> calls = friendSays(kMaster, "q" + std::to_string(n), "查询" + std::to_string(n));
      const std::vector<HostCall> reply =
          friendSays(kMaster, "r" + std::to_string(n), "回复" + std::to_string(n) + " 你好");
      calls.insert(calls.end(), reply.begin(), reply.end());
      answers.push_back(calls);
    }
    return answers;
  }

 private:
  // Repetitions are sent by workers of their own: the calls are waited for, never slept on.
  static std::vector<HostCall> callsOnceThereAre(size_t count) {
    waitUntil([&] { return FakeHost::instance().calls().size() >= count; }, std::chrono::seconds(10));
    return FakeHost::instance().calls();
  }

  std::unique_ptr<loader::PluginLibrary> library_;
};

// The number a forward invites the master to answer with ("┃可用「回复7  xxx」来回复").
int numberOf(const std::vector<HostCall>& calls) {
  const std::string invitation = "┃可用「回复";
  if (calls.size() != 1) return 0;
  const size_t at = calls[0].text.find(invitation);
  return at == std::string::npos ? 0 : std::atoi(calls[0].text.c_str() + at + invitation.size());
}

// What 查询n and 回复n give for an entry that reads back as its forward's own ids.
std::vector<HostCall> answersForEntryOf(const Source& source, int n) {
  const std::string query = "q" + std::to_string(n), reply = "r" + std::to_string(n);
  return {privateSend(kMaster, source.group ? "消息类型：群聊" : "消息类型：好友", query),
          privateSend(kMaster, (source.group ? "群聊ID：" : "好友ID：") + source.chat, query),
          privateSend(kMaster, "消息ID：" + source.messageId, query),
          source.group ? groupSend(source.chat, "你好", source.messageId)
                       : privateSend(source.chat, "你好", source.messageId),
          privateSend(kMaster, "发送成功", reply)};
}

std::string fileBytes(const std::string& name) {
  return os::systemFileSystem().read(pluginDataFolder() + name).value_or("<missing>");
}

TEST(Upgrade, FromTheReleaseBeforeTheEncoding) {
  FakeHost::instance().reset();
  removeTree(pluginDataFolder());
  std::map<int, Source> numbered;  // the old release's numbers, the last forward that took each
  std::vector<std::vector<HostCall>> oldAnswers;
  int numbers = 0;
  {
    Plugin previous(CORVALIN_PREVIOUS_PLUGIN);
    ASSERT_TRUE(previous.loaded());
    // The master binds with the code from the host's log.
    const std::vector<HostCall> request = previous.friendSays(kMaster, "b1", "#设置主人");
    std::string code;
    for (const HostCall& call : request)
      if (call.operation == kWriteLog) code = call.text.substr(call.text.size() - 10);
    ASSERT_EQ(code.size(), 10u);
    const std::vector<HostCall> bound = previous.friendSays(kMaster, "b2", "#设置主人" + code);
    ASSERT_EQ(std::count(bound.begin(), bound.end(), privateSend(kMaster, "设置主人成功", "b2")), 1);
    // The settings window sets the trigger mode with a profile write.
    ASSERT_TRUE(datafiles::systemIniStore().write(pluginDataFolder() + datafiles::kTriggerModeKey.file,
                                                  datafiles::kTriggerModeKey.section, datafiles::kTriggerModeKey.key,
                                                  "主人触发"));
    // Repeat jobs: the master's, another's (not the master: nothing happens), one without mention.
    EXPECT_EQ(previous.friendSays(kMaster, "r1", "复读收到 2", 2).size(), 2u);
    EXPECT_EQ(previous.friendSays(kOther, "r2", "复读不行 2"), std::vector<HostCall>{});
    EXPECT_EQ(previous.friendSays(kMaster, "a1", "无艾特复读"),
              (std::vector<HostCall>{privateSend(kMaster, "请点击任意回调", "a1")}));
    EXPECT_EQ(previous.press(kRepeatGroup, "ev1", "{\"id\":\"cb1\"}"), 1);
    EXPECT_EQ(previous.friendSays(kMaster, "a2", "无艾特复读好 2", 2),
              (std::vector<HostCall>{groupSend(kRepeatGroup, "好", "cb1"), groupSend(kRepeatGroup, "好", "cb1")}));

    ASSERT_EQ(previous.friendSays(kMaster, "s1", "监控"), (std::vector<HostCall>{privateSend(kMaster, "开始", "s1")}));
    for (const Source& source : kOldForwards) {
      const int number = numberOf(previous.forward(source));
      ASSERT_GT(number, 0) << source.chat;
      numbered[number] = source;
      numbers = std::max(numbers, number);
    }
    numbers += 2;  // and numbers that no forward took
    oldAnswers = previous.queryAndReplyToEach(numbers);
  }
  const std::string oldRegistry = fileBytes(datafiles::kRegistryFile);
  const std::string oldMaster = fileBytes(datafiles::kMasterFile);
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), "<missing>");
  const std::vector<std::string> oldKeys =
      datafiles::systemIniStore().keys(pluginDataFolder() + datafiles::kRegistryFile, datafiles::kRegistrySection);

  Plugin current("");
  ASSERT_TRUE(current.loaded());
  // The binding and the trigger mode hold.
  EXPECT_EQ(current.friendSays(kOther, "t1", "复读不行 2"), std::vector<HostCall>{});
  EXPECT_EQ(current.friendSays(kMaster, "t2", "复读行 1", 1),
            (std::vector<HostCall>{privateSend(kMaster, "行", "t2")}));

  // Every number answers as the old release answered it; a number it gave but could not count
  // (behind the "[") answers with its forward's entry now.
  const std::vector<std::vector<HostCall>> answers = current.queryAndReplyToEach(numbers);
  int repaired = 0;
  for (int n = 1; n <= numbers; ++n) {
    SCOPED_TRACE(n);
    const std::vector<HostCall>& before = oldAnswers[static_cast<size_t>(n) - 1];
    const bool oldRefused = before.size() == 2 && before[0].text == "ID不存在，请重新输入";
    if (oldRefused && numbered.count(n)) {
      EXPECT_EQ(answers[static_cast<size_t>(n) - 1], answersForEntryOf(numbered[n], n));
      ++repaired;
    } else {
      EXPECT_EQ(answers[static_cast<size_t>(n) - 1], before);
    }
  }
  EXPECT_EQ(repaired, 1);

  // The next forwards take numbers that no entry has, one each, and answer with their own entry.
  ASSERT_EQ(current.friendSays(kMaster, "s2", "监控"), (std::vector<HostCall>{privateSend(kMaster, "开始", "s2")}));
  std::set<int> fresh;
  for (const Source& source : kNewForwards) {
    const int number = numberOf(current.forward(source));
    EXPECT_EQ(std::count(oldKeys.begin(), oldKeys.end(), std::to_string(number)), 0) << number;
    EXPECT_GT(number, 0);
    fresh.insert(number);
  }
  ASSERT_EQ(fresh.size(), kNewForwards.size());
  const std::vector<std::vector<HostCall>> after = current.queryAndReplyToEach(*fresh.rbegin());
  for (size_t i = 0; i < kNewForwards.size(); ++i) {
    const int number = *std::next(fresh.begin(), static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(after[static_cast<size_t>(number) - 1], answersForEntryOf(kNewForwards[i], number)) << number;
  }
  // The old entries read as before, the encoded one among the new ones notwithstanding.
  for (int n = 1; n <= numbers - 2; ++n)
    EXPECT_EQ(after[static_cast<size_t>(n) - 1], answers[static_cast<size_t>(n) - 1]) << n;

  // An old entry's group muted by its number: the id as the old release stored it.
  int oddGroup = 0;
  for (const auto& [n, source] : numbered)
    if (source.chat == "grp%20two") oddGroup = n;
  ASSERT_EQ(current.friendSays(kMaster, "m1", "屏蔽" + std::to_string(oddGroup)),
            (std::vector<HostCall>{privateSend(kMaster, "已屏蔽群聊：┃...", "m1")}));
  EXPECT_EQ(fileBytes(datafiles::kMuteFile), "[屏蔽]\r\ngrp%2520two=2\r\n");
  EXPECT_EQ(current.groupSays("grp%20two", "g9", "不转发"), std::vector<HostCall>{});

  // Nothing of the old files was rewritten: the registry grew behind its old bytes.
  EXPECT_TRUE(fileBytes(datafiles::kRegistryFile).starts_with(oldRegistry)) << fileBytes(datafiles::kRegistryFile);
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), oldMaster);
}

}  // namespace
}  // namespace corvalin::testing
