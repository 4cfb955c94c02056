// 状态: the framed answer, its session line on the manual clock, its counts.
#include "monitor/commands/status_command.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/monitoring_session.h"
#include "shell/plugin_identity.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kGroup[] = "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C";
constexpr char kUser[] = "D41D8CD98F00B204E9800998ECF8427E";

// The answer with the session line and the counts given; nothing waits to be sent.
std::string statusAnswer(const std::string& session, int entries, int muted, const std::string& mode = "所有人触发") {
  return "───────────────\r\n┃Corvalin 1.0.5\r\n───────────────\r\n┃监控会话：" + session + "\r\n┃编号消息：" +
         std::to_string(entries) + "\r\n┃屏蔽来源：" + std::to_string(muted) + "\r\n┃待发消息：0\r\n┃触发模式：" +
         mode + "\r\n───────────────";
}

class StatusTest : public MonitorTest {
 protected:
  StatusTest() {
    bindMaster();
    state.pluginName.set(shell::kPluginName);
    state.pluginVersion.set(shell::kVersionText);
  }
  // 状态 from the master in a one-to-one chat and in a group: the two answers' texts.
  std::string askPrivately(const std::string& id) {
    privateMessage(kMaster, id, "状态");
    const Calls calls = takeCalls();
    return calls.size() == 1 && calls[0] == privateSend(kMaster, calls[0].text, id) ? calls[0].text : "<no answer>";
  }
  std::string askInGroup(const std::string& id) {
    groupMessage(kGroup, kMaster, id, "状态");
    const Calls calls = takeCalls();
    return calls.size() == 1 && calls[0] == groupSend(kGroup, calls[0].text, id) ? calls[0].text : "<no answer>";
  }
};

TEST_F(StatusTest, WithoutSessionTheFileCountsAndTheTriggerMode) {
  EXPECT_EQ(askPrivately("s1"),
            "───────────────\r\n┃Corvalin 1.0.5\r\n───────────────\r\n┃监控会话：未打开\r\n┃编号消息：0\r\n"
            "┃屏蔽来源：0\r\n┃待发消息：0\r\n┃触发模式：所有人触发\r\n───────────────");
  writeFile(datafiles::kRegistryFile, "[msgid]\r\n1=G1:m1:2\r\n2=G2:m2:2\r\n3=U1:m3:1\r\n");
  writeFile(datafiles::kMuteFile, "[屏蔽]\r\nG1=2\r\nU1=1\r\nX=junk\r\n");
  writeFile(datafiles::kMasterFile, "[主人]\r\n主人=MASTER000111222333\r\n[设置]\r\n触发模式=主人触发\r\n");
  EXPECT_EQ(askInGroup("s2"), statusAnswer("未打开", 3, 2, "主人触发"));
}

TEST_F(StatusTest, AOneToOneSessionsTimeLeftRoundedDown) {
  privateMessage(kMaster, "m1", "监控");
  takeCalls();
  // The master's own 状态 in the session's kind of chat restarts the lifetime first.
  EXPECT_EQ(askPrivately("s1"), statusAnswer("单聊，剩余59分50秒", 0, 0));
  clock.advance(10500ms);
  EXPECT_EQ(askInGroup("s2"), statusAnswer("单聊，剩余59分39秒", 0, 0));
  clock.advance(3579499ms);
  EXPECT_EQ(askInGroup("s3"), statusAnswer("单聊，剩余0分0秒", 0, 0));
}

TEST_F(StatusTest, AGroupSessionsTimeLeftAndItsEnd) {
  groupMessage(kGroup, kMaster, "g1", "监控");
  privateMessage(kUser, "f1", "转发一条");
  takeCalls();
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  clock.advance(61999ms);
  EXPECT_EQ(askPrivately("s1"), statusAnswer("群聊，剩余3分48秒", 1, 0));
  clock.advance(228001ms);
  ASSERT_TRUE(waitForCalls(1, 20s));
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "结束", "g1")});
  ASSERT_TRUE(waitUntil([&] { return !sessionOpen(state.sessionContext()); }, 20s));
  EXPECT_EQ(askPrivately("s2"), statusAnswer("未打开", 1, 0));
}

// A session that no worker times: config.ini left behind by a host that ended without Uninit.
TEST_F(StatusTest, ASessionWithoutExpiryWorkerDoesNotCloseByItself) {
  writeFile(datafiles::kSessionFile, "[msg]\r\nfrom=MASTER000111222333\r\n[状态]\r\n是否为群组=假\r\n");
  EXPECT_EQ(askInGroup("s1"), statusAnswer("单聊，不会自动结束", 0, 0));
  EXPECT_EQ(askPrivately("s2"), statusAnswer("单聊，剩余59分50秒", 0, 0));
}

// While the platform refuses the group's sends they wait, and 状态 says how many and why; a
// chat that is not refused still gets its answer at once.
TEST_F(StatusTest, SendsHeldForTheRateLimitAreCountedWithTheirReason) {
  host.setResponder([](const HostCall& call) {
    return call.target == kGroup ? std::string(testing::kRateLimitAnswer) : std::string("{\"code\":0}");
  });
  groupMessage(kGroup, kMaster, "g1", "监控");
  privateMessage(kUser, "f1", "转发一条");
  takeCalls();
  EXPECT_EQ(askPrivately("s1"),
            "───────────────\r\n┃Corvalin 1.0.5\r\n───────────────\r\n┃监控会话：群聊，剩余4分50秒\r\n┃编号消息：1\r\n"
            "┃屏蔽来源：0\r\n┃待发消息：2（平台限流，正在重发）\r\n┃触发模式：所有人触发\r\n───────────────");

  host.setResponder([](const HostCall&) { return std::string("{\"code\":0}"); });
  ASSERT_TRUE(clock.awaitWaiting(2));  // the session's lifetime and the outbox's resend
  clock.advance(100ms);
  ASSERT_TRUE(waitUntil([&] { return state.outbox.waiting() == 0; }, 20s));
  const Calls resent = takeCalls();
  ASSERT_EQ(resent.size(), 2u);
  EXPECT_EQ(resent[0], groupSend(kGroup, "开始", "g1"));
  EXPECT_EQ(askPrivately("s2"), statusAnswer("群聊，剩余4分49秒", 1, 0));
}

}  // namespace
}  // namespace corvalin::monitor
