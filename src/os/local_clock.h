// The OS seam: the local date and time.
#pragma once

#include <cstdint>
#include <functional>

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

// The current local date and time, to the millisecond.
LocalDateTime localNow();

// A source of "now"; handlers and helpers take one so that tests can fix the time.
using Clock = std::function<LocalDateTime()>;
inline Clock systemClock() { return &localNow; }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian), negative before it.
int64_t daysFromCivil(int year, int month, int day);

}  // namespace corvalin::os
