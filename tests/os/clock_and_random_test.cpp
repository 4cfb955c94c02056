#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "os/cancellable_worker.h"
#include "os/platform.h"
#include "support/manual_clock.h"

namespace corvalin::os {
namespace {

using namespace std::chrono_literals;

TEST(LocalDateTime, DaysFromCivilMatchesKnownDates) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(daysFromCivil(2025, 2, 20), 20139);
}

TEST(LocalDateTime, CivilFromSecondsIsTheInverse) {
  for (const int64_t seconds :
       {int64_t{0}, int64_t{-1}, int64_t{951782400}, int64_t{1740064071}, int64_t{4102444799}}) {
    const LocalDateTime t = civilFromSeconds(seconds);
    EXPECT_EQ(daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second, seconds);
  }
  EXPECT_EQ(civilFromSeconds(1740064071), (LocalDateTime{2025, 2, 20, 15, 7, 51, 0}));
}

TEST(SystemClock, TellsAPlausibleTimeThatGoesForward) {
  Clock& clock = systemClock();
  const LocalDateTime now = clock.localNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_LT(now.millisecond, 1000);
  EXPECT_GT(clock.unixSeconds(), 1700000000);
  const auto before = clock.monotonicNow();
  StopToken token(clock);
  EXPECT_TRUE(clock.waitFor(token, 20ms));
  EXPECT_GE(clock.monotonicNow() - before, 19ms);
}

TEST(ManualClock, MovesOnlyWhenAdvancedAndCountsInLocalTime) {
  testing::ManualClock clock({2025, 12, 31, 23, 59, 59, 0}, 1767196799);
  EXPECT_EQ(clock.localNow(), (LocalDateTime{2025, 12, 31, 23, 59, 59, 0}));
  clock.advance(1500ms);
  EXPECT_EQ(clock.localNow(), (LocalDateTime{2026, 1, 1, 0, 0, 0, 500}));
  EXPECT_EQ(clock.unixSeconds(), 1767196800);
  EXPECT_EQ(clock.monotonicNow(), 1500ms);
}

TEST(ManualClock, AWaitCompletesWhenTheTimeReachesItsEndAndNotBefore) {
  testing::ManualClock clock;
  StopToken token(clock);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = token.waitFor(290s) ? 1 : 0; });
  ASSERT_TRUE(clock.awaitWaiting(1));
  clock.advance(289999ms);
  EXPECT_EQ(clock.waiting(), 1u);
  EXPECT_EQ(result.load(), -1);
  clock.advance(1ms);
  waiter.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(clock.waiting(), 0u);
}

TEST(ManualClock, AStoppedWaitEndsAtOnceWithoutTheTimeMoving) {
  testing::ManualClock clock;
  StopToken token(clock);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = token.waitFor(1h) ? 1 : 0; });
  ASSERT_TRUE(clock.awaitWaiting(1));
  token.requestStop();
  waiter.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(SecureRandom, FillsBuffersWithDifferingBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    std::string buf(16, '\0');
    ASSERT_TRUE(systemRandom().fill(buf.data(), buf.size()));
    seen.insert(buf);
  }
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace corvalin::os
