// Monitoring sessions: 监控 opens and closes them, the master's talk in a chat of the
// session's kind restarts the lifetime, and the end of the lifetime says "结束" once. Their
// time is the manual clock's: the lifetimes are the production ones.
#include "monitor/session/monitoring_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/forwarding.h"
#include "monitor/thread_count.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kGroup[] = "GROUP000111222333444";
constexpr char kOtherGroup[] = "GROUP999888777666555";
constexpr char kUser[] = "USER0000111122223333";

constexpr auto kPrivateLifetime = 3590s;
constexpr auto kGroupLifetime = 290s;

class MonitoringSessionTest : public MonitorTest {
 protected:
  MonitoringSessionTest() { bindMaster(); }

  // Waits until the `n`-th expiry worker of the test is inside its wait.
  void expectWorkerWaiting(size_t n) { ASSERT_TRUE(clock.awaitWaitsBegun(n)); }
  // After the clock has reached a worker's end: its "结束", then no session.
  void expectEnd(const HostCall& end) {
    ASSERT_TRUE(waitForCalls(1, 20s));
    EXPECT_EQ(takeCalls(), Calls{end});
    EXPECT_TRUE(waitUntil([&] { return !sessionOpen(state.sessionContext()); }, 20s));
  }
};

TEST_F(MonitoringSessionTest, OneToOneSessionEndsOnceAfterLifetimeFromTheMastersLastMessage) {
  privateMessage(kMaster, "m1", "监控");
  EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, "开始", "m1")});
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "[msg]\r\nfrom=MASTER000111222333\r\n[状态]\r\n是否为群组=假\r\n");
  expectWorkerWaiting(1);

  clock.advance(1000s);
  privateMessage(kMaster, "m2", "still here");
  const ChatMessage talk{ChatKind::kPrivate, "", kMaster, "m2", "still here"};
  EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, forwardText(talk, 1), "m2")});
  expectWorkerWaiting(2);

  clock.advance(kPrivateLifetime - 1ms);  // past the first lifetime, not the refreshed one
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_TRUE(sessionOpen(state.sessionContext()));
  clock.advance(1ms);
  expectEnd(privateSend(kMaster, "结束", "m2"));
  clock.advance(2 * kPrivateLifetime);
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(clock.waiting(), 0u);
}

TEST_F(MonitoringSessionTest, GroupSessionIsRefreshedFromAnyGroupButNotFromOneToOneChats) {
  groupMessage(kGroup, kMaster, "g1", "监控");
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "开始", "g1")});
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "[msg]\r\nfrom=GROUP000111222333444\r\n[状态]\r\n是否为群组=真\r\n");
  expectWorkerWaiting(1);

  clock.advance(100s);
  groupMessage(kOtherGroup, kMaster, "g2", "from elsewhere");
  const ChatMessage inGroup{ChatKind::kGroup, kOtherGroup, kMaster, "g2", "from elsewhere"};
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, forwardText(inGroup, 1), "g2")});
  EXPECT_EQ(state.sessionReplyRef.get(), "g2");
  expectWorkerWaiting(2);

  clock.advance(100s);
  privateMessage(kMaster, "p1", "one to one");
  const ChatMessage oneToOne{ChatKind::kPrivate, "", kMaster, "p1", "one to one"};
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, forwardText(oneToOne, 2), "g2")});
  EXPECT_EQ(state.sessionReplyRef.get(), "g2");

  // Had the one-to-one message refreshed, the end would come 100 s later.
  clock.advance(kGroupLifetime - 100s);
  expectEnd(groupSend(kGroup, "结束", "g2"));
}

TEST_F(MonitoringSessionTest, StoppingFromAnyChatEndsTheWorkerSoNoSecondEndFollows) {
  privateMessage(kMaster, "m1", "监控");
  groupMessage(kGroup, kMaster, "g1", "监控");  // a one-to-one session, stopped from a group
  EXPECT_EQ(takeCalls(), (Calls{privateSend(kMaster, "开始", "m1"), groupSend(kGroup, "结束", "g1")}));
  EXPECT_FALSE(sessionOpen(state.sessionContext()));
  EXPECT_FALSE(state.sessionExpiry.running());
  clock.advance(2 * kPrivateLifetime);
  EXPECT_EQ(takeCalls(), Calls{});

  // Without a session nothing is forwarded; a new 监控 opens one again.
  groupMessage(kGroup, kUser, "g2", "hello");
  EXPECT_EQ(takeCalls(), Calls{});
  groupMessage(kGroup, kMaster, "g3", "监控");
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "开始", "g3")});
}

TEST_F(MonitoringSessionTest, OthersNeitherOpenNorRefresh) {
  groupMessage(kGroup, kMaster, "g1", "监控");
  takeCalls();
  expectWorkerWaiting(1);
  clock.advance(100s);
  groupMessage(kGroup, kUser, "g2", "监控");  // forwarded, no refresh
  EXPECT_EQ(takeCalls().size(), 1u);
  clock.advance(kGroupLifetime - 100s);
  expectEnd(groupSend(kGroup, "结束", "g1"));
}

// The master speaks while the ending worker is still inside its "结束" send: the refresh does
// not wait for that send, and the ended worker must not delete config.ini behind the
// refreshed session's back.
TEST_F(MonitoringSessionTest, ARefreshDuringTheClosingSendNeitherWaitsForItNorLosesTheSession) {
  const size_t baseline = testing::baselineThreadCount();
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  host.setResponder([&](const HostCall& call) {
    std::unique_lock lock(mutex);
    if (call.text == "结束" && call.reference == "m1") released.wait_for(lock, 2s, [&] { return release; });
    return std::string();
  });
  privateMessage(kMaster, "m1", "监控");
  takeCalls();
  expectWorkerWaiting(1);
  clock.advance(kPrivateLifetime);
  ASSERT_TRUE(waitForCalls(1, 20s));  // the worker is inside its "结束" send
  EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, "结束", "m1")});

  const auto before = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration took{};
  std::thread master([&] {
    privateMessage(kMaster, "m2", "监控 ");
    took = std::chrono::steady_clock::now() - before;
  });
  master.join();
  std::printf("figure refresh_during_slow_closing_send_ms %.1f\n",
              std::chrono::duration<double, std::milli>(took).count());
  EXPECT_LT(took, 500ms);  // the closing send holds the host for 2 s
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_EQ(state.sessionReplyRef.get(), "m2");  // the message did refresh the session
  // Its forward waited behind the "结束" under way to the same chat, and follows it.
  ASSERT_TRUE(waitForCalls(1, 20s));
  const ChatMessage talk{ChatKind::kPrivate, "", kMaster, "m2", "监控 "};
  EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, forwardText(talk, 1), "m2")});

  // The ended worker has returned from its send: only the refreshed one is left.
  expectWorkerWaiting(2);
  EXPECT_TRUE(waitUntil([&] { return testing::processThreadCount() == baseline + 1; }, 20s));
  EXPECT_TRUE(sessionOpen(state.sessionContext()));
  clock.advance(kPrivateLifetime);
  expectEnd(privateSend(kMaster, "结束", "m2"));
}

TEST_F(MonitoringSessionTest, SessionWithoutKindCountsAsGroup) {
  writeFile(datafiles::kSessionFile, "[msg]\r\nfrom=GROUP000111222333444\r\n");
  state.sessionReplyRef.set("ref");
  privateMessage(kUser, "p1", "hi");
  const ChatMessage message{ChatKind::kPrivate, "", kUser, "p1", "hi"};
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, forwardText(message, 1), "ref")});
  EXPECT_EQ(sessionChatKind(state.sessionContext()), ChatKind::kGroup);
}

}  // namespace
}  // namespace corvalin::monitor
