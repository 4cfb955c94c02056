#include "os/cancellable_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvalin::os {
namespace {

using namespace std::chrono_literals;

TEST(CancellableWorker, StopWakesTheWaitAndSkipsTheRemainingSteps) {
  std::atomic<int> steps{0};
  const auto started = std::chrono::steady_clock::now();
  auto worker = CancellableWorker::start(systemClock(), [&](StopToken& token) {
    steps = 1;
    if (!token.waitFor(60s)) return;
    steps = 2;
  });
  ASSERT_TRUE(worker);
  while (steps.load() == 0) std::this_thread::yield();
  worker->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(steps.load(), 1);
  EXPECT_FALSE(worker->running());
}

TEST(CancellableWorker, AWaitThatRunsOutGoesOn) {
  std::atomic<bool> done{false};
  auto worker = CancellableWorker::start(systemClock(), [&](StopToken& token) {
    if (token.waitFor(20ms)) done = true;
  });
  ASSERT_TRUE(worker);
  while (worker->running()) std::this_thread::sleep_for(1ms);
  worker->stop();
  EXPECT_TRUE(done.load());
}

TEST(CancellableWorker, AWorkerMayEndItselfWithoutDeadlock) {
  std::unique_ptr<CancellableWorker> worker;
  std::atomic<bool> ready{false}, ended{false};
  worker = CancellableWorker::start(systemClock(), [&](StopToken& token) {
    while (!ready) std::this_thread::yield();
    worker->stop();
    ended = token.stopRequested();
  });
  ASSERT_TRUE(worker);
  ready = true;
  while (worker->running()) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(ended.load());
}

}  // namespace
}  // namespace corvalin::os
