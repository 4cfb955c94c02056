#include "monitor/repeat/repeat_sender_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "monitor/thread_count.h"
#include "support/manual_clock.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::baselineThreadCount;
using testing::processThreadCount;

// Counts runs and the largest number of runs at once.
struct Concurrency {
  std::atomic<int> runs{0};
  std::atomic<int> now{0};
  std::atomic<int> peak{0};

  RepeatSenderPool::Task task(std::chrono::milliseconds hold) {
    return [this, hold](os::StopToken& token) {
      const int at = ++now;
      int seen = peak.load();
      while (at > seen && !peak.compare_exchange_weak(seen, at)) {
      }
      std::ignore = token.waitFor(hold);
      --now;
      ++runs;
    };
  }
};

// Waits until `done` holds or the time is up.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(RepeatSenderPool, RunsEveryRepetitionOnAtMostEightThreads) {
  const size_t baseline = baselineThreadCount();
  testing::ManualClock clock;
  RepeatSenderPool pool;
  Concurrency probe;
  size_t peakThreads = 0;
  pool.submit(clock, probe.task(10ms), 60);
  pool.submit(clock, probe.task(10ms), 40);
  // Each round, eight runs are inside their wait at once (the last round four); the clock ends
  // them together.
  for (size_t begun = kMaxRepeatSenders;; begun += kMaxRepeatSenders) {
    ASSERT_TRUE(clock.awaitWaitsBegun(std::min<size_t>(begun, 100)));
    peakThreads = std::max(peakThreads, processThreadCount() - baseline);
    clock.advance(10ms);
    if (begun >= 100) break;
  }
  EXPECT_TRUE(eventually([&] { return probe.runs == 100; }));
  EXPECT_EQ(probe.peak, static_cast<int>(kMaxRepeatSenders));
  EXPECT_EQ(peakThreads, kMaxRepeatSenders);
  // With no work left the senders leave: an idle plugin holds no thread.
  EXPECT_TRUE(eventually([&] { return processThreadCount() == baseline; }));
  pool.stop();
}

TEST(RepeatSenderPool, FewRunsStartFewThreads) {
  testing::ManualClock clock;
  RepeatSenderPool pool;
  Concurrency probe;
  pool.submit(clock, probe.task(200ms), 3);
  EXPECT_EQ(pool.senderCount(), 3u);
  pool.submit(clock, probe.task(0ms), 0);
  pool.submit(clock, probe.task(0ms), -5);
  EXPECT_EQ(pool.senderCount(), 3u);
  EXPECT_TRUE(clock.awaitWaiting(3));
  pool.stop();
  EXPECT_EQ(probe.peak, 3);
}

TEST(RepeatSenderPool, StopDropsQueuedRunsAndEndsWaitingOnes) {
  const size_t baseline = baselineThreadCount();
  testing::ManualClock clock;
  RepeatSenderPool pool;
  Concurrency probe;
  pool.submit(clock, probe.task(1h), 100);
  ASSERT_TRUE(clock.awaitWaiting(kMaxRepeatSenders));
  const auto start = std::chrono::steady_clock::now();
  pool.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(probe.runs, static_cast<int>(kMaxRepeatSenders));
  EXPECT_EQ(pool.senderCount(), 0u);
  EXPECT_EQ(processThreadCount(), baseline);
}

TEST(RepeatSenderPool, TakesWorkAgainAfterStop) {
  testing::ManualClock clock;
  RepeatSenderPool pool;
  Concurrency probe;
  pool.submit(clock, probe.task(1h), 2);
  ASSERT_TRUE(clock.awaitWaiting(2));
  pool.stop();
  pool.submit(clock, probe.task(0ms), 5);
  EXPECT_TRUE(eventually([&] { return probe.runs == 7; }));
  pool.stop();
}

TEST(RepeatSenderPool, SubmitsFromManyThreadsAllRun) {
  testing::ManualClock clock;
  RepeatSenderPool pool;
  Concurrency probe;
  std::vector<std::thread> hosts;
  for (int i = 0; i < 8; ++i) {
    hosts.emplace_back([&] {
      for (int j = 0; j < 20; ++j) pool.submit(clock, probe.task(0ms), 3);
    });
  }
  for (auto& host : hosts) host.join();
  EXPECT_TRUE(eventually([&] { return probe.runs == 8 * 20 * 3; }));
  EXPECT_LE(probe.peak, static_cast<int>(kMaxRepeatSenders));
  pool.stop();
}

}  // namespace
}  // namespace corvalin::monitor
