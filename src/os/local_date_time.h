// The OS seam: a local date and time, as the clock tells it.
#pragma once

#include <cstdint>

namespace corvalin::os {

struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), negative before it.
int64_t daysFromCivil(int year, int month, int day);

// The civil date and time `seconds` after 1970-01-01 00:00:00 (no time zone applied).
LocalDateTime civilFromSeconds(int64_t seconds);

}  // namespace corvalin::os
