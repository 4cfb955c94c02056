// The outbox: sends on the calling thread, refused ones held and resent on the manual clock in
// order per chat, the retry window, the bound of 1,000, the give-up lines and the stop.
#include "monitor/delivery/outbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "monitor/delivery/outbox_fixture.h"
#include "monitor/thread_count.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::groupSend;
using testing::HostCall;
using testing::logLine;
using testing::privateSend;
using Calls = std::vector<HostCall>;

TEST_F(OutboxTest, DeliveredSendsGoOutOnTheCallingThreadAndStartNoWorker) {
  const size_t baseline = testing::baselineThreadCount();
  sendToGroup(kGroupA, "一");
  state.outbox.send({ChatKind::kPrivate, kMaster, "二", "p"});
  sendToGroup(kGroupA, "三");
  EXPECT_EQ(takeCalls(),
            (Calls{groupSend(kGroupA, "一", "r"), privateSend(kMaster, "二", "p"), groupSend(kGroupA, "三", "r")}));
  EXPECT_EQ(sendThreads(), std::vector<std::thread::id>(3, std::this_thread::get_id()));
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{{"一", Delivery::kDelivered},
                                                                       {"三", Delivery::kDelivered}}));
  EXPECT_FALSE(state.outbox.workerRunning());
  EXPECT_EQ(testing::processThreadCount(), baseline);
}

TEST_F(OutboxTest, ARefusedSendIsResentEveryWaitAndLaterSendsToItsChatQueueBehindIt) {
  int refusals = 2;
  refuseWhen([&](const HostCall& call) { return call.target == kGroupA && refusals-- > 0; });
  sendToGroup(kGroupA, "6");
  sendToGroup(kGroupA, "7");
  sendToGroup(kGroupB, "其他群");  // another chat is not held up
  sendToGroup(kGroupA, "8");
  EXPECT_EQ(takeCalls(), (Calls{groupSend(kGroupA, "6", "r"), groupSend(kGroupB, "其他群", "r")}));
  EXPECT_EQ(state.outbox.waiting(), 3u);

  advanceWorker(100ms, 1);  // refused again
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupA, "6", "r")});
  advanceWorker(100ms, 3);  // delivered, and the two behind it follow at once
  EXPECT_EQ(takeCalls(),
            (Calls{groupSend(kGroupA, "6", "r"), groupSend(kGroupA, "7", "r"), groupSend(kGroupA, "8", "r")}));
  EXPECT_EQ(sendTimes(), (std::vector<std::chrono::milliseconds>{0ms, 0ms, 100ms, 200ms, 200ms, 200ms}));
  EXPECT_TRUE(workerLeaves());
  EXPECT_EQ(state.outbox.waiting(), 0u);
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{{"其他群", Delivery::kDelivered},
                                                                       {"6", Delivery::kDelivered},
                                                                       {"7", Delivery::kDelivered},
                                                                       {"8", Delivery::kDelivered}}));
  EXPECT_TRUE(host.callsOf(testing::kWriteLog).empty());
}

TEST_F(OutboxTest, ASendStillRefusedWhenItsWindowEndsIsGivenUpAndLoggedTheNextOneGoesOn) {
  refuseGroupAUntilToldOtherwise();
  const std::string forward = "───────────────\r\n┃收到群聊消息\r\n";
  sendToGroup(kGroupA, forward);
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupA, forward, "r")});
  advanceWorker(1000ms, 1);        // resent, refused again
  sendToGroup(kGroupA, "第二条");  // asked for a second later: its window ends a second later
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupA, forward, "r")});
  advanceWorker(288900ms, 1);  // the last attempt inside the window
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupA, forward, "r")});
  EXPECT_EQ(sendTimes().back(), 289900ms);
  refuseWhen({});
  advanceWorker(100ms, 2);  // 290 s: the first is given up, the second is delivered
  EXPECT_EQ(takeCalls(), (Calls{logLine("「Corvalin」未送达：群┃GROUP0001...───────────────  ┃收到"),
                                groupSend(kGroupA, "第二条", "r")}));
  EXPECT_EQ(sendTimes().back(), 290000ms);
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{{forward, Delivery::kGivenUp},
                                                                       {"第二条", Delivery::kDelivered}}));
}

TEST_F(OutboxTest, GiveUpsWithinASecondShareTheNextLineWhichTellsHowMany) {
  refuseWhen([](const HostCall&) { return true; });
  state.timings.retryWindow = 500ms;
  for (const char* group : {"G1AAAAAAAAAAA", "G2BBBBBBBBBBB", "G3CCCCCCCCCCC"}) sendToGroup(group, group);
  takeCalls();
  advanceWorker(500ms, 1);  // all three given up at once: the first is written, the others kept
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：群┃G1...G1AAAAAAAAAAA")});
  advanceWorker(1000ms, 1);  // a second after the first line, the worker writes the kept ones
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：群┃G2...G2BBBBBBBBBBB（共2条）")});
  EXPECT_EQ(sendTimes(), (std::vector<std::chrono::milliseconds>{0ms, 0ms, 0ms, 500ms, 1500ms}));
  EXPECT_TRUE(workerLeaves());
  EXPECT_EQ(outcomes().size(), 3u);
}

TEST_F(OutboxTest, TheThousandAndFirstSendIsGivenUpAtOnceAndTheThousandHeldAreDeliveredInOrder) {
  refuseGroupAUntilToldOtherwise();
  for (size_t i = 1; i <= kOutboxCapacity; ++i) sendToGroup(kGroupA, std::to_string(i));
  EXPECT_EQ(state.outbox.waiting(), kOutboxCapacity);
  takeCalls();
  sendToGroup(kGroupA, "第1001条消息，内容超过二十个字符的部分不会写进日志");
  sendToGroup(kGroupA, "第1002条");
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：群┃GROUP0001...第1001条消息，内容超过二十个字符的部")});
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{
                            {"第1001条消息，内容超过二十个字符的部分不会写进日志", Delivery::kGivenUp},
                            {"第1002条", Delivery::kGivenUp}}));
  sendToGroup(kGroupB, "别的群照常");  // another chat is sent at once, not held
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupB, "别的群照常", "r")});

  refuseWhen({});
  advanceWorker(100ms, kOutboxCapacity);
  Calls expected;
  for (size_t i = 1; i <= kOutboxCapacity; ++i) expected.push_back(groupSend(kGroupA, std::to_string(i), "r"));
  EXPECT_EQ(takeCalls(), expected);
  // The kept give-up is written once the second since the first line has passed.
  advanceWorker(900ms, 1);
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：群┃GROUP0001...第1002条")});
  EXPECT_TRUE(workerLeaves());
}

// Only the JSON answer whose member "message" is the rate-limit text holds a send back, also
// when it spells the text in escapes; an answer that merely mentions it is a delivery.
TEST_F(OutboxTest, TheCallingThreadTellsARefusalFromAnAnswerThatMentionsIt) {
  const struct {
    std::string answer;
    bool held;
  } cases[] = {
      {"{\"message\":\"ok\",\"note\":\"接口调用超过频率限制\"}", false},
      {"接口调用超过频率限制", false},
      {"{\"message\":\"\\u63a5\\u53e3\\u8c03\\u7528\\u8d85\\u8fc7\\u9891\\u7387\\u9650\\u5236\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    host.setResponder([&c](const HostCall&) { return c.answer; });
    sendToGroup(kGroupA, "甲");
    sendToGroup(kGroupA, "乙");
    EXPECT_EQ(takeCalls().size(), c.held ? 1u : 2u);
    EXPECT_EQ(state.outbox.waiting(), c.held ? 2u : 0u);
    EXPECT_EQ(state.outbox.workerRunning(), c.held);
    state.outbox.stop();
    state.outbox.reopen();
    takeCalls();
  }
}

TEST_F(OutboxTest, AMissingSendOperationIsToldAtOnceAndHoldsNothing) {
  std::string table = host.tableText();
  table.replace(table.find("发送群消息"), std::string("发送群消息").size(), "发送群消息已停用");
  ASSERT_TRUE(state.gateway.loadTable(table));
  sendToGroup(kGroupA, "甲");
  sendToGroup(kGroupA, "乙");
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{{"甲", Delivery::kUnavailable},
                                                                       {"乙", Delivery::kUnavailable}}));
  EXPECT_EQ(state.outbox.waiting(), 0u);
  EXPECT_FALSE(state.outbox.workerRunning());
}

TEST_F(OutboxTest, StopDropsTheWaitingSendsCountsThemInOneLineAndEndsTheWorker) {
  const size_t baseline = testing::baselineThreadCount();
  refuseWhen([](const HostCall&) { return true; });
  for (int i = 0; i < 500; ++i) sendToGroup(i % 2 ? kGroupA : kGroupB, std::to_string(i));
  EXPECT_EQ(state.outbox.waiting(), 500u);
  ASSERT_TRUE(clock.awaitWaiting(1));
  takeCalls();
  const auto start = std::chrono::steady_clock::now();
  state.outbox.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：插件停止，500条消息未发出")});
  EXPECT_EQ(testing::processThreadCount(), baseline);
  clock.advance(1h);
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_TRUE(outcomes().empty());  // a stopping plugin answers nothing more
  // Closed, it sends nothing; reopened (a new Init), it takes work again.
  sendToGroup(kGroupA, "停止之后");
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：插件停止，1条消息未发出")});
  state.outbox.reopen();
  refuseWhen({});
  sendToGroup(kGroupA, "又来了");
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroupA, "又来了", "r")});
}

}  // namespace
}  // namespace corvalin::monitor
