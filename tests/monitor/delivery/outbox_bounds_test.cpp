// The outbox's bounds and fairness, repetitions as entries, and the exact stop: a full outbox
// gives up only in the chat over its share, repetitions share one copy of their text, a
// refused chat delays no other, and the stop line counts a send under way only if it failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "monitor/delivery/outbox_fixture.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::logLine;
using Calls = std::vector<testing::HostCall>;

std::vector<std::pair<std::string, Delivery>> deliveredInOrder(int count) {
  std::vector<std::pair<std::string, Delivery>> all;
  for (int i = 1; i <= count; ++i) all.emplace_back(std::to_string(i), Delivery::kDelivered);
  return all;
}

TEST_F(OutboxTest, AFullOutboxGivesUpOnlyInTheChatThatHoldsMoreThanItsShare) {
  refuseGroupAUntilToldOtherwise();
  for (size_t i = 0; i < kOutboxCapacity; ++i) state.outbox.send({ChatKind::kGroup, kGroupA, "陌生人", "r"});
  EXPECT_EQ(state.outbox.waiting(), kOutboxCapacity);
  takeCalls();
  state.outbox.send({ChatKind::kGroup, kGroupA, "再来一条", "r"});  // the stranger's chat is over its share
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：群┃GROUP0001...再来一条")});

  // The master's fifty, every other one refused once: each finds room, the stranger's latest
  // entries are given up for it.
  std::set<std::string> refusedOnce;
  std::mutex mutex;
  refuseWhen([&](const testing::HostCall& call) {
    if (call.target == kGroupA) return true;
    if (call.operation != testing::kSendPrivate) return false;
    std::lock_guard lock(mutex);
    return std::stoi(call.text) % 2 == 0 && refusedOnce.insert(call.text).second;
  });
  for (int i = 1; i <= 50; ++i) sendTo(ChatKind::kPrivate, kMaster, std::to_string(i));
  EXPECT_LE(state.outbox.waiting(), kOutboxCapacity);
  ASSERT_TRUE(waitUntil(
      [&] {
        if (clock.waiting() > 0) clock.advance(state.timings.resendWait);
        return outcomes().size() == 50;
      },
      20s));
  EXPECT_EQ(outcomes(), deliveredInOrder(50));
  EXPECT_EQ(refusedOnce.size(), 25u);
  EXPECT_LE(state.outbox.waiting(), kOutboxCapacity);
}

TEST_F(OutboxTest, RepetitionsShareOneCopyOfTheirTextAndStayWithinTheBounds) {
  refuseGroupAUntilToldOtherwise();
  const std::string mebibyte(1 << 20, 'x');
  // Ten commands of a hundred fill the outbox by count (ten copies of the text); the rest of
  // the commands are given up whole.
  for (int command = 0; command < 12; ++command)
    state.outbox.sendRepeated({ChatKind::kGroup, kGroupA, mebibyte, "r"}, 100);
  EXPECT_EQ(state.outbox.waiting(), kOutboxCapacity);
  ASSERT_TRUE(waitForCalls(1, 20s));  // the worker's first attempt, refused
  state.stopWorkers();
  const Calls lines = host.callsOf(testing::kWriteLog);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], logLine("「Corvalin」未送达：群┃GROUP0001...xxxxxxxxxxxxxxxxxxxx"));
  // The stop line counts the thousand held and the 199 give-ups kept since the first line.
  EXPECT_EQ(lines[1], logLine("「Corvalin」未送达：插件停止，1199条消息未发出"));
}

TEST_F(OutboxTest, DistinctTextsAreHeldUpToSixtyFourMebibytes) {
  refuseGroupAUntilToldOtherwise();
  for (int i = 0; i < 70; ++i) state.outbox.send({ChatKind::kGroup, kGroupA, std::string(1 << 20, 'a' + i % 26), "r"});
  EXPECT_EQ(state.outbox.waiting(), kOutboxTextCapacity / (1 << 20));
  EXPECT_EQ(host.callsOf(testing::kWriteLog).size(), 1u);  // the first give-up; the others are kept
  // A chat with nothing held gets room all the same: the largest chat gives up its latest.
  sendTo(ChatKind::kPrivate, kMaster, "主人的");
  EXPECT_EQ(outcomes(), (std::vector<std::pair<std::string, Delivery>>{{"主人的", Delivery::kDelivered}}));
  state.outbox.sendRepeated({ChatKind::kPrivate, kMaster, std::string(1 << 20, 'm'), "r"}, 3);
  ASSERT_TRUE(waitUntil([&] { return host.callsOf(testing::kSendPrivate).size() == 4; }, 20s));
  EXPECT_EQ(state.outbox.waiting(), kOutboxTextCapacity / (1 << 20) - 1);
}

TEST_F(OutboxTest, ARefusedChatDelaysNoOtherChatsRepetitions) {
  refuseGroupAUntilToldOtherwise();
  for (int i = 0; i < 500; ++i) state.outbox.send({ChatKind::kGroup, kGroupA, std::to_string(i), "r"});
  takeCalls();
  state.outbox.sendRepeated({ChatKind::kGroup, kGroupB, "复读", "m"}, 3);
  ASSERT_TRUE(waitForCalls(3, 20s));
  EXPECT_EQ(takeCalls(), Calls(3, testing::groupSend(kGroupB, "复读", "m")));
  EXPECT_EQ(clock.monotonicNow(), 0ms);  // sent at once, between the other chat's resends
  EXPECT_EQ(state.outbox.waiting(), 500u);
}

// A stop while the worker's call is under way: the line waits for its outcome and counts the
// send only when it was not delivered.
TEST_F(OutboxTest, TheStopLineCountsASendUnderWayOnlyWhenItFailed) {
  for (const bool refusedInFlight : {true, false}) {
    SCOPED_TRACE(refusedInFlight);
    std::atomic<bool> inside{false}, release{false}, refuseNow{true};
    refuseWhen([&](const testing::HostCall& call) { return call.target == kGroupA && refuseNow.load(); });
    sendToGroup(kGroupA, "一");
    sendToGroup(kGroupA, "二");
    duringEachCall([&](const testing::HostCall& call) {
      if (call.operation == testing::kWriteLog) return;
      inside = true;
      while (!release) std::this_thread::yield();
    });
    ASSERT_TRUE(clock.awaitWaiting(1));
    clock.advance(state.timings.resendWait);
    ASSERT_TRUE(waitUntil([&] { return inside.load(); }, 20s));
    takeCalls();
    state.outbox.requestStop();
    refuseNow = refusedInFlight;
    release = true;
    state.outbox.stop();
    EXPECT_EQ(takeCalls(), Calls{logLine(std::string("「Corvalin」未送达：插件停止，") + (refusedInFlight ? "2" : "1") +
                                         "条消息未发出")});
    EXPECT_TRUE(outcomes().empty());  // a stopping plugin tells no completion
    duringEachCall({});
    state.outbox.reopen();
  }
}

// Uninit from inside a host function that the worker called: it returns, the worker ends after
// its call, and the line counts what was held.
TEST_F(OutboxTest, AStopFromInsideTheWorkersCallReturnsAndTheWorkerEndsAfterIt) {
  refuseGroupAUntilToldOtherwise();
  sendToGroup(kGroupA, "一");
  sendToGroup(kGroupA, "二");
  std::atomic<bool> stopped{false};
  duringEachCall([&](const testing::HostCall& call) {
    if (call.operation == testing::kWriteLog || stopped) return;
    EXPECT_FALSE(state.stopWorkers());  // the worker is not waited for from its own call
    stopped = true;
  });
  takeCalls();
  advanceWorker(state.timings.resendWait, 2);
  EXPECT_TRUE(stopped.load());
  EXPECT_TRUE(workerLeaves());
  EXPECT_EQ(takeCalls(),
            (Calls{testing::groupSend(kGroupA, "一", "r"), logLine("「Corvalin」未送达：插件停止，2条消息未发出")}));
  clock.advance(1h);
  EXPECT_TRUE(takeCalls().empty());
}

// Uninit from inside a host function that a caller's send called: the stop line waits for the
// caller to leave, so that what it still sends is counted there.
TEST_F(OutboxTest, AStopFromInsideACallersSendCountsWhatTheCallerStillSends) {
  refuseGroupAUntilToldOtherwise();
  sendToGroup(kGroupB, "被拒之前");
  std::atomic<bool> stopped{false};
  duringEachCall([&](const testing::HostCall& call) {
    if (call.operation == testing::kWriteLog || stopped) return;
    stopped = true;
    EXPECT_TRUE(state.stopWorkers());  // no worker runs: nothing to wait for
  });
  takeCalls();
  {
    const Outbox::Caller caller(state.outbox);
    sendToGroup(kGroupA, "进行中");  // refused, while the stop it called has closed the outbox
    sendToGroup(kGroupA, "之后");    // not sent at all
    EXPECT_EQ(takeCalls(), Calls{testing::groupSend(kGroupA, "进行中", "r")});
  }
  EXPECT_EQ(takeCalls(), Calls{logLine("「Corvalin」未送达：插件停止，2条消息未发出")});
}

}  // namespace
}  // namespace corvalin::monitor
