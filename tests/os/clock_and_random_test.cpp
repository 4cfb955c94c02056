#include <gtest/gtest.h>

#include <set>

#include "os/local_clock.h"
#include "os/secure_random.h"

namespace corvalin::os {
namespace {

TEST(LocalClock, DaysFromCivilMatchesKnownDates) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(daysFromCivil(2025, 2, 20), 20139);
}

TEST(LocalClock, NowIsAPlausibleDate) {
  const LocalDateTime now = localNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_LT(now.millisecond, 1000);
}

TEST(SecureRandom, FillsBuffersWithDifferingBytes) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    std::string buf(16, '\0');
    ASSERT_TRUE(secureRandomBytes(buf.data(), buf.size()));
    seen.insert(buf);
  }
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace corvalin::os
