#include "monitor/text/time_text.h"

#include <gtest/gtest.h>

#include "support/manual_clock.h"

namespace corvalin::monitor {
namespace {

using os::LocalDateTime;

TEST(DateTimeText, LeavesOutTrailingZeroParts) {
  struct Case {
    LocalDateTime time;
    std::string text;
  };
  const Case cases[] = {
      {{2025, 3, 2, 14, 0, 0}, "2025年3月2日14时"},        {{2025, 3, 2, 14, 5, 0}, "2025年3月2日14时5分"},
      {{2025, 3, 2, 14, 5, 9}, "2025年3月2日14时5分9秒"},  {{2025, 3, 2, 14, 0, 9}, "2025年3月2日14时0分9秒"},
      {{2025, 12, 31, 0, 0, 0}, "2025年12月31日"},         {{2025, 12, 31, 0, 30, 0}, "2025年12月31日0时30分"},
      {{2020, 7, 20, 20, 0, 0, 999}, "2020年7月20日20时"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeText(c.time), c.text) << c.text;
}

TEST(UnixTimeText, CountsSecondsFromEightOClockOnTheFirstDayOf1970) {
  struct Case {
    bool tenDigits, pad;
    LocalDateTime time;
    std::string text;
  };
  const Case cases[] = {
      {true, false, {2025, 3, 2, 14, 0, 0}, "1740895200"},  // 2025-03-02 06:00 UTC
      {false, false, {2025, 3, 2, 14, 0, 0}, "1740895200000"},
      {false, false, {2025, 3, 2, 14, 0, 0, 42}, "1740895200042"},
      {true, false, {2024, 2, 29, 8, 0, 1}, "1709164801"},
      {true, false, {1970, 1, 1, 8, 0, 0}, "0"},
      {true, true, {1970, 1, 1, 8, 0, 0}, "0000000000"},
      {false, true, {1970, 1, 1, 8, 1, 40}, "0000000100000"},
      {true, false, {1970, 1, 2, 0, 0, 0}, "57600"},
      {true, true, {2001, 9, 9, 9, 46, 39}, "0999999999"},
      {true, false, {2286, 11, 21, 1, 46, 40}, "1000000000"},  // eleven digits cut to ten
      {false, false, {2286, 11, 21, 1, 46, 40}, "10000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnixTimeText(c.tenDigits, c.pad, c.time), c.text) << c.text;
}

TEST(UnixTimeText, ReadsTheClockToTheWholeSecond) {
  testing::ManualClock clock({2025, 3, 2, 14, 0, 0, 0});
  clock.advance(std::chrono::milliseconds(789));
  EXPECT_EQ(UnixTimeText(true, false, clock), "1740895200");
  EXPECT_EQ(UnixTimeText(false, false, clock), "1740895200000");
  EXPECT_EQ(UnixTimeText(true, false, os::systemClock()).size(), 10u);
}

}  // namespace
}  // namespace corvalin::monitor
