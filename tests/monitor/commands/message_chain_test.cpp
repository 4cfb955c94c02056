// The command chain: which texts are commands, for whom, in which order; the rest is
// forwarded while a session is open.
#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/forwarding.h"
#include "monitor/session/monitoring_session.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;

constexpr char kUser[] = "USER0000111122223333";
constexpr char kGroup[] = "GROUP000111222333444";

class MessageChainTest : public MonitorTest {
 protected:
  // A one-to-one session of the master, so forwards go to the master's chat.
  void openMasterSession() {
    bindMaster();
    privateMessage(kMaster, "open", "监控");
    ASSERT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, "开始", "open")}));
  }
};

enum class Outcome { kForwarded, kNothing, kWrongCode, kAnswered };

struct ChainCase {
  const char* text;
  bool fromMaster;
  ChatKind kind;
  Outcome outcome;
  const char* answer = "";  // kAnswered: the answer in the message's chat
};

TEST_F(MessageChainTest, FirstMatchingCommandWinsAndOnlyOtherTextsAreForwarded) {
  openMasterSession();
  const ChainCase cases[] = {
      {"hello", false, ChatKind::kGroup, Outcome::kForwarded},
      {"hello", true, ChatKind::kPrivate, Outcome::kForwarded},  // the master's own talk too
      {"#设置主人123", false, ChatKind::kGroup, Outcome::kWrongCode},
      {"#设置主人复读 a 2", false, ChatKind::kPrivate, Outcome::kWrongCode},
      {"# 设置主人", false, ChatKind::kGroup, Outcome::kForwarded},
      {"复读", false, ChatKind::kGroup, Outcome::kNothing},
      {"复读", true, ChatKind::kPrivate, Outcome::kNothing},
      {"复读 abc 0", false, ChatKind::kGroup, Outcome::kNothing},  // a repeat with count 0 sends nothing
      {"复读监控 0", true, ChatKind::kPrivate, Outcome::kNothing},
      {"无艾特复读", false, ChatKind::kPrivate, Outcome::kAnswered, "请点击任意回调"},
      {"无艾特复读 abc 3", false, ChatKind::kGroup, Outcome::kAnswered, "\r\n请先激活回调\r\n指令：无艾特复读"},
      {"监控", false, ChatKind::kGroup, Outcome::kForwarded},
      {"监控", false, ChatKind::kPrivate, Outcome::kForwarded},
      {" 监控", true, ChatKind::kPrivate, Outcome::kForwarded},
      {"监控 ", true, ChatKind::kGroup, Outcome::kForwarded},
      {"回复1 hi", false, ChatKind::kGroup, Outcome::kForwarded},
      {"删除所有ID", false, ChatKind::kPrivate, Outcome::kForwarded},
      {"删除所有ID ", true, ChatKind::kPrivate, Outcome::kForwarded},
      {"查询1", false, ChatKind::kGroup, Outcome::kForwarded},
      {"设置主人", false, ChatKind::kPrivate, Outcome::kForwarded},
      {"屏蔽1", false, ChatKind::kGroup, Outcome::kForwarded},
      {"屏蔽列表", false, ChatKind::kPrivate, Outcome::kForwarded},
      {"解除屏蔽1", false, ChatKind::kGroup, Outcome::kForwarded},
      {"状态", false, ChatKind::kPrivate, Outcome::kForwarded},
      {"帮助", false, ChatKind::kGroup, Outcome::kForwarded},
      {"状态 ", true, ChatKind::kPrivate, Outcome::kForwarded},
      {" 帮助", true, ChatKind::kGroup, Outcome::kForwarded},
      {"屏蔽列表", true, ChatKind::kPrivate, Outcome::kAnswered, "屏蔽列表为空"},
      {"屏蔽列表 ", true, ChatKind::kGroup, Outcome::kAnswered, "ID不存在，请重新输入"},  // 屏蔽 and "列表 "
      {"屏蔽99", true, ChatKind::kGroup, Outcome::kAnswered, "ID不存在，请重新输入"},
      {"解除屏蔽1", true, ChatKind::kPrivate, Outcome::kAnswered, "序号不存在，请重新输入"},
  };
  int forwarded = 0;
  int id = 0;
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string messageId = "m" + std::to_string(++id);
    const std::string sender = c.fromMaster ? kMaster : kUser;
    if (c.kind == ChatKind::kGroup) {
      groupMessage(kGroup, sender, messageId, c.text);
    } else {
      privateMessage(sender, messageId, c.text);
    }
    // The master's one-to-one messages refresh the one-to-one session.
    const std::string sessionRef = state.sessionReplyRef.get();
    const ChatMessage message{c.kind, c.kind == ChatKind::kGroup ? kGroup : "", sender, messageId, c.text};
    std::vector<HostCall> expected;
    switch (c.outcome) {
      case Outcome::kForwarded:
        expected = {privateSend(kMaster, forwardText(message, ++forwarded), sessionRef)};
        break;
      case Outcome::kWrongCode:
        expected = {c.kind == ChatKind::kGroup ? groupSend(kGroup, "验证码错误", messageId)
                                               : privateSend(sender, "验证码错误", messageId)};
        break;
      case Outcome::kAnswered:
        expected = {c.kind == ChatKind::kGroup ? groupSend(kGroup, c.answer, messageId)
                                               : privateSend(sender, c.answer, messageId)};
        break;
      case Outcome::kNothing:
        break;
    }
    EXPECT_EQ(takeCalls(), expected);
  }
  EXPECT_EQ(state.replyRegistry.count(state.dataFolder()), forwarded);
}

TEST_F(MessageChainTest, MasterCommandsFromOthersAreIgnoredWithoutSession) {
  bindMaster();
  for (const char* text :
       {"监控", "回复1 hi", "删除所有ID", "查询1", "屏蔽1", "屏蔽列表", "解除屏蔽1", "状态", "帮助", "hello"}) {
    privateMessage(kUser, "m1", text);
    groupMessage(kGroup, kUser, "m2", text);
  }
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "<missing>");
}

// Before anyone is bound nobody is the master: the three words a new operator tries first
// answer how to bind one, in either chat; the master's other commands stay unanswered.
TEST_F(MessageChainTest, WithoutBoundMasterNobodyIsMasterAndTheFirstWordsPointToTheBinding) {
  const std::string unbound = "尚未绑定主人\r\n请发送：#设置主人";
  for (const char* sender : {"", kUser}) {
    for (const char* text : {"监控", "状态", "帮助"}) {
      SCOPED_TRACE(text);
      privateMessage(sender, "m1", text);
      groupMessage(kGroup, sender, "m2", text);
      EXPECT_EQ(takeCalls(),
                (std::vector<HostCall>{privateSend(sender, unbound, "m1"), groupSend(kGroup, "\r\n" + unbound, "m2")}));
    }
    for (const char* text :
         {"查询1", "回复1 hi", "删除所有ID", "屏蔽1", "屏蔽列表", "解除屏蔽1", "监控 ", "帮助一下"}) {
      privateMessage(sender, "m1", text);
      groupMessage(kGroup, sender, "m2", text);
    }
    EXPECT_TRUE(takeCalls().empty());
  }
  EXPECT_FALSE(sessionOpen(state.sessionContext()));
}

TEST_F(MessageChainTest, RepeatCommandsOfBarredSendersAreNotForwarded) {
  openMasterSession();
  writeFile(datafiles::kMasterFile, "[设置]\r\n触发模式=主人触发\r\n");
  groupMessage(kGroup, kUser, "m1", "复读 abc 3");
  privateMessage(kUser, "m2", "无艾特复读 abc 3");
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "<missing>");
}

TEST_F(MessageChainTest, TriggerModeBarsOnlyOthersUnderMasterMode) {
  bindMaster();
  struct Case {
    const char* file;  // 主人.ini, null for none
    const char* sender;
    bool allowed;
  };
  const Case cases[] = {
      {nullptr, kUser, true},
      {"[设置]\r\n触发模式=所有人触发\r\n", kUser, true},
      {"[设置]\r\n触发模式=主人触发\r\n", kUser, false},
      {"[设置]\r\n触发模式=主人触发\r\n", kMaster, true},
      {"[设置]\r\n触发模式=别的\r\n", kUser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    if (c.file) writeFile(datafiles::kMasterFile, c.file);
    EXPECT_EQ(mayUseRepeatCommands(state.repeatContext(), c.sender), c.allowed);
  }
}

}  // namespace
}  // namespace corvalin::monitor
