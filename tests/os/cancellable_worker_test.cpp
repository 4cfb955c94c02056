// The worker primitive and the countdown on it, on the manual clock: turns and waits, a wake
// or a stop that cuts a wait short, a thread only while there is work, a stop from inside.
#include "os/cancellable_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "os/countdown.h"
#include "support/manual_clock.h"

namespace corvalin::os {
namespace {

using namespace std::chrono_literals;

// Blocks until `condition` holds (it is what the test checks, not a time), or 20 s passed.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

Platform on(Clock& clock) { return Platform(systemFileSystem(), clock, systemRandom()); }

// A worker whose turns are counted and whose every turn asks for the wait the test set.
struct CountedWorker {
  explicit CountedWorker(const Platform& platform)
      : worker(platform, [this]() -> std::optional<std::chrono::milliseconds> {
          ++turns;
          std::lock_guard lock(mutex);
          return next;
        }) {}
  ~CountedWorker() { worker.stop(); }
  void askFor(std::optional<std::chrono::milliseconds> wait) {
    std::lock_guard lock(mutex);
    next = wait;
  }

  std::atomic<int> turns{0};
  std::mutex mutex;
  std::optional<std::chrono::milliseconds> next;
  CancellableWorker worker;
};

TEST(CancellableWorker, RunsOnlyWhenWokenWaitsBetweenTurnsAndEndsWhenNothingIsLeft) {
  testing::ManualClock clock;
  const Platform platform = on(clock);
  CountedWorker counted(platform);
  EXPECT_FALSE(counted.worker.running());  // no thread before there is work
  counted.askFor(100ms);
  counted.worker.wake();
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  EXPECT_EQ(counted.turns.load(), 1);
  EXPECT_TRUE(counted.worker.running());
  clock.advance(99ms);
  EXPECT_EQ(counted.turns.load(), 1);
  clock.advance(1ms);  // the wait has passed: the next turn
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  EXPECT_EQ(counted.turns.load(), 2);
  counted.askFor(std::nullopt);
  clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return !counted.worker.running(); }));
  EXPECT_EQ(counted.turns.load(), 3);
  counted.askFor(1h);
  counted.worker.wake();  // a new thread takes the new work
  ASSERT_TRUE(clock.awaitWaitsBegun(3));
  EXPECT_EQ(counted.turns.load(), 4);
}

TEST(CancellableWorker, AWakeCutsTheWaitShortAndAWakeDuringATurnIsNotLost) {
  testing::ManualClock clock;
  std::atomic<int> turns{0};
  std::atomic<bool> wakeInside{true};
  CancellableWorker* self = nullptr;
  const Platform platform = on(clock);
  CancellableWorker worker(platform, [&]() -> std::optional<std::chrono::milliseconds> {
    if (++turns == 1 && wakeInside) self->wake();  // new work while the turn runs
    return 1h;
  });
  self = &worker;
  worker.wake();
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  EXPECT_EQ(turns.load(), 2);  // the wake inside the first turn gave a second one at once
  worker.wake();
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  EXPECT_EQ(turns.load(), 3);  // without the clock moving
  worker.stop();
}

TEST(CancellableWorker, AStopCutsTheWaitJoinsTheThreadAndTakesNoFurtherTurnUntilReopened) {
  testing::ManualClock clock;
  const Platform platform = on(clock);
  CountedWorker counted(platform);
  counted.askFor(1h);
  counted.worker.wake();
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  counted.worker.stop();
  EXPECT_FALSE(counted.worker.running());
  EXPECT_EQ(clock.waiting(), 0u);
  counted.worker.wake();  // closed: nothing starts
  clock.advance(2h);
  EXPECT_FALSE(counted.worker.running());
  EXPECT_EQ(counted.turns.load(), 1);
  counted.worker.reopen();
  counted.worker.wake();
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  EXPECT_EQ(counted.turns.load(), 2);
}

TEST(CancellableWorker, AStopFromInsideATurnReturnsAndTheThreadEndsAfterIt) {
  testing::ManualClock clock;
  std::atomic<int> turns{0};
  std::atomic<bool> stopReturned{false};
  CancellableWorker* self = nullptr;
  const Platform platform = on(clock);
  CancellableWorker worker(platform, [&]() -> std::optional<std::chrono::milliseconds> {
    ++turns;
    EXPECT_FALSE(self->stop());
    stopReturned = true;
    return 1ms;
  });
  self = &worker;
  worker.wake();
  ASSERT_TRUE(eventually([&] { return stopReturned.load(); }));
  EXPECT_FALSE(worker.running());
  EXPECT_TRUE(worker.stop());  // from another thread it waits for the thread let go
  clock.advance(1h);
  EXPECT_EQ(turns.load(), 1);
  EXPECT_EQ(clock.waitsBegun(), 0u);
}

TEST(Countdown, TheActionRunsOnceWhenTheDeadlinePassesAndARestartMovesIt) {
  testing::ManualClock clock;
  std::atomic<int> fired{0};
  const Platform platform = on(clock);
  Countdown countdown(platform, [&](const std::function<bool()>&) { ++fired; });
  EXPECT_EQ(countdown.remaining(), std::nullopt);
  countdown.restart(290s);
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  clock.advance(200s);
  EXPECT_EQ(countdown.remaining(), 90s);
  countdown.restart(290s);  // counted from now
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  clock.advance(289999ms);
  EXPECT_EQ(fired.load(), 0);
  EXPECT_EQ(countdown.remaining(), 1ms);
  clock.advance(1ms);
  ASSERT_TRUE(eventually([&] { return fired.load() == 1; }));
  ASSERT_TRUE(eventually([&] { return !countdown.running(); }));
  clock.advance(1h);
  EXPECT_EQ(fired.load(), 1);
  EXPECT_EQ(countdown.remaining(), std::nullopt);
  countdown.stop();
}

TEST(Countdown, ACancelledOrStoppedCountdownNeverActs) {
  testing::ManualClock clock;
  std::atomic<int> fired{0};
  const Platform platform = on(clock);
  Countdown countdown(platform, [&](const std::function<bool()>&) { ++fired; });
  countdown.restart(1s);
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  countdown.cancel();
  EXPECT_FALSE(countdown.running());
  clock.advance(1h);
  countdown.restart(1s);
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  countdown.stop();
  EXPECT_EQ(clock.waiting(), 0u);
  countdown.restart(1s);  // stopped: no thread takes it
  clock.advance(1h);
  EXPECT_EQ(fired.load(), 0);
  countdown.reopen();
  countdown.restart(1s);
  ASSERT_TRUE(clock.awaitWaitsBegun(3));
  clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return fired.load() == 1; }));
  countdown.stop();
}

TEST(Countdown, AnActionLearnsThatARestartSupersededIt) {
  testing::ManualClock clock;
  std::atomic<bool> inside{false}, release{false};
  std::vector<bool> superseded;
  std::mutex mutex;
  const Platform platform = on(clock);
  Countdown countdown(platform, [&](const std::function<bool()>& isSuperseded) {
    inside = true;
    while (!release) std::this_thread::yield();
    std::lock_guard lock(mutex);
    superseded.push_back(isSuperseded());
  });
  countdown.restart(1s);
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return inside.load(); }));
  countdown.restart(5s);  // while the action runs
  release = true;
  ASSERT_TRUE(clock.awaitWaitsBegun(2));  // the new deadline is waited for
  EXPECT_TRUE(countdown.running());
  inside = false;
  clock.advance(5s);
  ASSERT_TRUE(eventually([&] { return !countdown.running(); }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(superseded, (std::vector<bool>{true, false}));
  countdown.stop();
}

}  // namespace
}  // namespace corvalin::os
