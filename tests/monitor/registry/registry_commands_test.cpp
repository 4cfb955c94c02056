// 回复, 查询 and 删除所有ID on the registry, for the master, in both chat kinds.
#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;

constexpr char kFriend[] = "FRIEND00011122233344";
constexpr char kGroup[] = "GROUP000111222333444";

class RegistryCommandsTest : public MonitorTest {
 protected:
  // Entry 1: a one-to-one message p1 of kFriend; entry 2: group message g1 in kGroup.
  RegistryCommandsTest() {
    bindMaster();
    writeFile(datafiles::kRegistryFile, std::string("[msgid]\r\n1=") + kFriend + ":p1:1\r\n2=" + kGroup + ":g1:2\r\n");
  }
};

TEST_F(RegistryCommandsTest, QueryAnswersKindTargetAndMessageIdInThreeMessages) {
  privateMessage(kMaster, "q1", "查询2");
  privateMessage(kMaster, "q2", "查询 1");  // the key read skips the space
  groupMessage("HERE", kMaster, "q3", "查询1");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{
                             privateSend(kMaster, "消息类型：群聊", "q1"),
                             privateSend(kMaster, std::string("群聊ID：") + kGroup, "q1"),
                             privateSend(kMaster, "消息ID：g1", "q1"),
                             privateSend(kMaster, "消息类型：好友", "q2"),
                             privateSend(kMaster, std::string("好友ID：") + kFriend, "q2"),
                             privateSend(kMaster, "消息ID：p1", "q2"),
                             groupSend("HERE", "消息类型：好友", "q3"),
                             groupSend("HERE", std::string("好友ID：") + kFriend, "q3"),
                             groupSend("HERE", "消息ID：p1", "q3"),
                         }));
  EXPECT_EQ(state.lastReplyEntry.get(), (std::vector<std::string>{kFriend, "p1", "1"}));  // the one-to-one query's
}

TEST_F(RegistryCommandsTest, ReplySendsTheContentToTheRegisteredChat) {
  privateMessage(kMaster, "r1", "回复1  hello  world ");
  groupMessage("HERE", kMaster, "r2", "回复2 a b");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{
                             privateSend(kFriend, " hello  world", "p1"),
                             privateSend(kMaster, "发送成功", "r1"),
                             groupSend(kGroup, "a b", "g1"),
                             groupSend("HERE", "发送成功", "r2"),
                         }));
}

// The master learns how the delivery ended: once delivered (at once or after resends), when
// the platform still refused it at the end of the 290 s window, or at once when the host has
// no 发送群消息. The delivery goes to entry 2's group; the master asks in a one-to-one chat.
TEST_F(RegistryCommandsTest, ReplyAnswersWithTheOutcomeOfItsDelivery) {
  const HostCall delivery = groupSend(kGroup, "hi", "g1");
  const struct {
    const char* label;
    int refusals;  // of the sends to the group
    bool withoutGroupSend;
    std::vector<std::chrono::milliseconds> advances;
    std::vector<HostCall> calls;
  } cases[] = {
      {"delivered at once", 0, false, {}, {delivery, privateSend(kMaster, "发送成功", "r")}},
      {"delivered after two resends",
       2,
       false,
       {std::chrono::milliseconds(100), std::chrono::milliseconds(100)},
       {delivery, delivery, delivery, privateSend(kMaster, "发送成功", "r")}},
      {"refused until the window ended",
       1 << 30,
       false,
       {std::chrono::milliseconds(290000)},
       {delivery, testing::logLine(std::string("「Corvalin」未送达：群┃GROUP0001...hi")),
        privateSend(kMaster, "发送失败：接口调用超过频率限制", "r")}},
      {"no 发送群消息", 0, true, {}, {privateSend(kMaster, "发送失败：发送接口不可用", "r")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string table = host.tableText();
    if (c.withoutGroupSend)
      table.replace(table.find(testing::kSendGroup), std::string(testing::kSendGroup).size(), "发送群消息已停用");
    ASSERT_TRUE(state.gateway.loadTable(table));
    int refusals = c.refusals;
    host.setResponder([&](const HostCall& call) {
      return call.target == kGroup && refusals-- > 0 ? std::string(testing::kRateLimitAnswer) : std::string();
    });
    privateMessage(kMaster, "r", "回复2 hi");
    // Each advance of the clock brings the worker's next host call.
    size_t calls = 1;
    for (const std::chrono::milliseconds by : c.advances) {
      ASSERT_TRUE(clock.awaitWaiting(1));
      clock.advance(by);
      ASSERT_TRUE(waitForCalls(++calls, std::chrono::seconds(20)));
    }
    ASSERT_TRUE(waitForCalls(c.calls.size(), std::chrono::seconds(20)));
    EXPECT_EQ(takeCalls(), c.calls);
    EXPECT_TRUE(waitUntil([&] { return !state.outbox.workerRunning(); }, std::chrono::seconds(20)));
  }
}

TEST_F(RegistryCommandsTest, BadIdsAndFormsGetTheirAnswers) {
  writeFile(datafiles::kRegistryFile,
            std::string("[msgid]\r\n1=") + kFriend + ":p1:1\r\n2=" + kGroup + ":g1:2\r\n3=two:parts\r\n");
  struct Case {
    const char* text;
    const char* answer;
  };
  const Case cases[] = {
      {"回复1", "格式有误，请重新输入"},    {"回复", "格式有误，请重新输入"},
      {"回复1 ", "格式有误，请重新输入"},   {"回复 1 x", "ID不存在，请重新输入"},
      {"回复4 x", "ID不存在，请重新输入"},  {"回复0 x", "ID不存在，请重新输入"},
      {"回复-1 x", "ID不存在，请重新输入"}, {"回复abc x", "ID不存在，请重新输入"},
      {"回复01 x", "ID不存在，请重新输入"},  // in range, but no key "01"
      {"回复3 x", "ID不存在，请重新输入"},   // an entry without three parts
      {"查询4", "ID不存在，请重新输入"},    {"查询", "ID不存在，请重新输入"},
      {"查询0", "ID不存在，请重新输入"},    {"查询3", "ID不存在，请重新输入"},
      {"查询02", "ID不存在，请重新输入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    privateMessage(kMaster, "m", c.text);
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, c.answer, "m")}));
    groupMessage("HERE", kMaster, "g", c.text);
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend("HERE", c.answer, "g")}));
  }
}

TEST_F(RegistryCommandsTest, DeleteClearsTheRegistryEvenWhenMissing) {
  privateMessage(kMaster, "d1", "删除所有ID");
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "<missing>");
  groupMessage("HERE", kMaster, "d2", "删除所有ID");
  privateMessage(kMaster, "r1", "回复1 x");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{
                             privateSend(kMaster, "删除成功", "d1"),
                             groupSend("HERE", "删除成功", "d2"),
                             privateSend(kMaster, "ID不存在，请重新输入", "r1"),
                         }));
}

TEST_F(RegistryCommandsTest, QueriesSeeEveryEntryForwardedSince) {
  privateMessage(kMaster, "open", "监控");
  for (int i = 3; i <= 6; ++i) {
    const std::string id = "f" + std::to_string(i);
    groupMessage(kGroup, "SOMEONE", id, "x");
    privateMessage(kMaster, "q", "查询" + std::to_string(i));
  }
  std::vector<HostCall> calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u + 4 * 4);
  for (int i = 3; i <= 6; ++i)
    EXPECT_EQ(calls[static_cast<size_t>(1 + (i - 3) * 4 + 3)],
              privateSend(kMaster, "消息ID：f" + std::to_string(i), "q"));
}

TEST_F(RegistryCommandsTest, OthersUsingTheCommandsAreOrdinaryMessages) {
  privateMessage("SOMEONE", "x1", "查询1");
  privateMessage("SOMEONE", "x2", "删除所有ID");
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_NE(fileBytes(datafiles::kRegistryFile), "<missing>");
}

// Chats whose ids hold the characters the registry file gives a meaning: every forward gets
// a number of its own, and 查询 and 回复 reach exactly the chat it came from.
TEST_F(RegistryCommandsTest, OddIdsKeepTheirNumbersAndTargets) {
  struct Source {
    ChatKind kind;
    std::string chat;
  };
  std::vector<Source> sources = {{ChatKind::kGroup, "g[2]"}};
  for (int i = 0; i < 13; ++i) sources.push_back({ChatKind::kGroup, kGroup + std::to_string(i)});
  for (const char* id : {"g6:x:1", "[msgid]", "=", "%3A", "\r\n2=x:y:1", "\t", " lead", "癧]", "群:名"})
    sources.push_back({ChatKind::kGroup, id});
  for (const char* id : {"a=b", ":", "[", "]", "%", "\x01"}) sources.push_back({ChatKind::kPrivate, id});

  privateMessage(kMaster, "open", "监控");
  takeCalls();
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    SCOPED_TRACE(source.chat);
    const std::string messageId = "f" + std::to_string(i);
    if (source.kind == ChatKind::kGroup) {
      groupMessage(source.chat, "MEMBER", messageId, "x");
    } else {
      privateMessage(source.chat, messageId, "x");
    }
    const std::vector<HostCall> forwarded = takeCalls();
    ASSERT_EQ(forwarded.size(), 1u);
    const std::string number = std::to_string(3 + i);  // behind the fixture's two entries
    EXPECT_NE(forwarded[0].text.find("┃可用「回复" + number + "  xxx」来回复"), std::string::npos);
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    SCOPED_TRACE(source.chat);
    const std::string number = std::to_string(3 + i);
    const std::string messageId = "f" + std::to_string(i);
    const bool group = source.kind == ChatKind::kGroup;
    privateMessage(kMaster, "q", "查询" + number);
    privateMessage(kMaster, "r", "回复" + number + " hi");
    EXPECT_EQ(takeCalls(),
              (std::vector<HostCall>{
                  privateSend(kMaster, group ? "消息类型：群聊" : "消息类型：好友", "q"),
                  privateSend(kMaster, (group ? "群聊ID：" : "好友ID：") + source.chat, "q"),
                  privateSend(kMaster, "消息ID：" + messageId, "q"),
                  group ? groupSend(source.chat, "hi", messageId) : privateSend(source.chat, "hi", messageId),
                  privateSend(kMaster, "发送成功", "r"),
              }));
  }
}

}  // namespace
}  // namespace corvalin::monitor
