// The plugin's own threads, lock and condition variable (the system's on Windows).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "os/mutex.h"
#include "os/thread.h"

namespace corvalin::os {
namespace {

using namespace std::chrono_literals;

TEST(Mutex, KeepsEveryIncrementOfEightThreads) {
  Mutex mutex;
  long counter = 0;
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(Thread::start([&] {
      for (int i = 0; i < 20000; ++i) {
        MutexLock lock(mutex);
        ++counter;
      }
    }));
    ASSERT_TRUE(threads.back());
  }
  for (auto& thread : threads) thread->join();
  MutexLock lock(mutex);
  EXPECT_EQ(counter, 160000);
}

// Two threads hand a turn back and forth; a notification that a waiter missed would leave
// both waiting, which the deadline turns into a failure instead of a hang.
TEST(CondVar, NoWakeUpIsLostInAHundredThousandHandOvers) {
  constexpr int kRounds = 100000;
  Mutex mutex;
  CondVar changed;
  int turn = 0;
  bool stuck = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  auto play = [&](int me) {
    for (int round = 0; round < kRounds; ++round) {
      MutexLock lock(mutex);
      while (turn % 2 != me && !stuck)
        if (!changed.waitUntil(mutex, deadline)) stuck = true;
      if (stuck) return;
      ++turn;
      changed.notifyAll();
    }
  };
  auto other = Thread::start([&] { play(1); });
  ASSERT_TRUE(other);
  play(0);
  other->join();
  MutexLock lock(mutex);
  EXPECT_FALSE(stuck);
  EXPECT_EQ(turn, 2 * kRounds);
}

TEST(CondVar, AWaitEndsFalseAtItsDeadlineAndNotBefore) {
  Mutex mutex;
  CondVar never;
  MutexLock lock(mutex);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(never.waitUntil(mutex, start - 1ms));
  while (never.waitUntil(mutex, start + 30ms)) {
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(Thread, AnExceptionEndsOnlyTheThreadsBody) {
  std::atomic<bool> after{false};
  auto thrower = Thread::start([] { throw std::runtime_error("inside"); });
  ASSERT_TRUE(thrower);
  thrower->join();
  auto next = Thread::start([&] { after = true; });
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->isCurrent());
  next->join();
  EXPECT_TRUE(after.load());
  EXPECT_FALSE(next->joinable());
}

}  // namespace
}  // namespace corvalin::os
