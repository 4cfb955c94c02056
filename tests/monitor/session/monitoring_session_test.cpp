// Monitoring sessions: 监控 opens and closes them, the master's talk in a chat of the
// session's kind restarts the lifetime, and the end of the lifetime says "结束" once.
#include "monitor/session/monitoring_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/forwarding.h"

namespace corvalin::monitor {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::groupSend;
using testing::HostCall;
using testing::privateSend;

constexpr char kGroup[] = "GROUP000111222333444";
constexpr char kOtherGroup[] = "GROUP999888777666555";
constexpr char kUser[] = "USER0000111122223333";

class MonitoringSessionTest : public MonitorTest {
 protected:
  MonitoringSessionTest() { bindMaster(); }

  // Sleeps until `delay` after `start`.
  static void sleepUntil(steady_clock::time_point start, milliseconds delay) {
    std::this_thread::sleep_until(start + delay);
  }
};

TEST_F(MonitoringSessionTest, OneToOneSessionEndsOnceAfterLifetimeFromTheMastersLastMessage) {
  state.timings.privateSessionLifetime = milliseconds(600);
  privateMessage(kMaster, "m1", "监控");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, "开始", "m1")}));
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "[msg]\r\nfrom=MASTER000111222333\r\n[状态]\r\n是否为群组=假\r\n");

  std::this_thread::sleep_for(milliseconds(300));
  const auto refreshed = steady_clock::now();
  privateMessage(kMaster, "m2", "still here");
  const ChatMessage talk{ChatKind::kPrivate, "", kMaster, "m2", "still here"};
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, forwardText(talk, 1), "m2")}));

  sleepUntil(refreshed, milliseconds(400));  // past the first lifetime, not the refreshed one
  EXPECT_TRUE(takeCalls().empty());
  ASSERT_TRUE(waitForCalls(1, milliseconds(5000)));
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, "结束", "m2")}));
  EXPECT_TRUE(waitUntil([&] { return !sessionOpen(state); }, milliseconds(5000)));
  std::this_thread::sleep_for(milliseconds(900));
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(MonitoringSessionTest, GroupSessionIsRefreshedFromAnyGroupButNotFromOneToOneChats) {
  state.timings.groupSessionLifetime = milliseconds(600);
  groupMessage(kGroup, kMaster, "g1", "监控");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "开始", "g1")}));
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "[msg]\r\nfrom=GROUP000111222333444\r\n[状态]\r\n是否为群组=真\r\n");

  groupMessage(kOtherGroup, kMaster, "g2", "from elsewhere");
  const auto refreshed = steady_clock::now();
  const ChatMessage inGroup{ChatKind::kGroup, kOtherGroup, kMaster, "g2", "from elsewhere"};
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, forwardText(inGroup, 1), "g2")}));
  EXPECT_EQ(state.sessionReplyRef.get(), "g2");

  sleepUntil(refreshed, milliseconds(300));
  privateMessage(kMaster, "p1", "one to one");
  const ChatMessage oneToOne{ChatKind::kPrivate, "", kMaster, "p1", "one to one"};
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, forwardText(oneToOne, 2), "g2")}));
  EXPECT_EQ(state.sessionReplyRef.get(), "g2");

  ASSERT_TRUE(waitForCalls(1, milliseconds(5000)));
  // Had the one-to-one message refreshed, the end would come 900 ms after `refreshed`.
  EXPECT_LT(steady_clock::now() - refreshed, milliseconds(850));
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "结束", "g2")}));
  EXPECT_TRUE(waitUntil([&] { return !sessionOpen(state); }, milliseconds(5000)));
}

TEST_F(MonitoringSessionTest, StoppingFromAnyChatEndsTheWorkerSoNoSecondEndFollows) {
  state.timings.privateSessionLifetime = milliseconds(300);
  state.timings.groupSessionLifetime = milliseconds(300);
  privateMessage(kMaster, "m1", "监控");
  groupMessage(kGroup, kMaster, "g1", "监控");  // a one-to-one session, stopped from a group
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, "开始", "m1"), groupSend(kGroup, "结束", "g1")}));
  EXPECT_FALSE(sessionOpen(state));
  EXPECT_FALSE(state.sessionWorker.running());
  std::this_thread::sleep_for(milliseconds(700));
  EXPECT_TRUE(takeCalls().empty());

  // Without a session nothing is forwarded; a new 监控 opens one again.
  groupMessage(kGroup, kUser, "g2", "hello");
  EXPECT_TRUE(takeCalls().empty());
  groupMessage(kGroup, kMaster, "g3", "监控");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "开始", "g3")}));
}

TEST_F(MonitoringSessionTest, OthersNeitherOpenNorRefresh) {
  state.timings.groupSessionLifetime = milliseconds(400);
  groupMessage(kGroup, kMaster, "g1", "监控");
  const auto opened = steady_clock::now();
  takeCalls();
  groupMessage(kGroup, kUser, "g2", "监控");  // forwarded, no refresh
  EXPECT_EQ(takeCalls().size(), 1u);
  ASSERT_TRUE(waitForCalls(1, milliseconds(5000)));
  EXPECT_LT(steady_clock::now() - opened, milliseconds(750));
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "结束", "g1")}));
}

// The master speaks while the ending worker is still sending "结束": the refresh ends that
// worker, which then must not delete config.ini behind the refreshed session's back.
TEST_F(MonitoringSessionTest, WorkerEndedDuringItsClosingSendLeavesTheRefreshedSessionOpen) {
  state.timings.privateSessionLifetime = milliseconds(300);
  state.timings.groupSessionLifetime = milliseconds(300);
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  host.setResponder([&](const HostCall& call) {
    std::unique_lock lock(mutex);
    if (call.text == "结束") released.wait_for(lock, milliseconds(3000), [&] { return release; });
    return std::string();
  });
  privateMessage(kMaster, "m1", "监控");
  takeCalls();
  ASSERT_TRUE(waitForCalls(1, milliseconds(5000)));  // the worker is inside its "结束" send
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, "结束", "m1")}));

  std::thread master([&] { privateMessage(kMaster, "m2", "监控 "); });
  std::this_thread::sleep_for(milliseconds(200));  // the refresh is now ending the sending worker
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  master.join();
  ASSERT_EQ(state.sessionReplyRef.get(), "m2");  // the message did refresh the session
  host.setResponder(nullptr);

  EXPECT_TRUE(sessionOpen(state));
  ASSERT_TRUE(waitForCalls(2, milliseconds(5000)));
  const ChatMessage talk{ChatKind::kPrivate, "", kMaster, "m2", "监控 "};
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kMaster, forwardText(talk, 1), "m2"),
                                                privateSend(kMaster, "结束", "m2")}));
  EXPECT_TRUE(waitUntil([&] { return !sessionOpen(state); }, milliseconds(5000)));
}

TEST_F(MonitoringSessionTest, SessionWithoutKindCountsAsGroup) {
  writeFile(datafiles::kSessionFile, "[msg]\r\nfrom=GROUP000111222333444\r\n");
  state.sessionReplyRef.set("ref");
  privateMessage(kUser, "p1", "hi");
  const ChatMessage message{ChatKind::kPrivate, "", kUser, "p1", "hi"};
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, forwardText(message, 1), "ref")}));
  EXPECT_EQ(sessionChatKind(state), ChatKind::kGroup);
}

}  // namespace
}  // namespace corvalin::monitor
