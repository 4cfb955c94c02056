#include "monitor/text/time_text.h"

#include <cstdint>
#include <cstdio>

namespace corvalin::monitor {

std::string UnixTimeText(bool tenDigits, bool pad, const os::LocalDateTime& time) {
  constexpr int64_t kEpochOffsetSeconds = int64_t{8} * 3600;
  const int64_t seconds = os::daysFromCivil(time.year, time.month, time.day) * 86400 + int64_t{time.hour} * 3600 +
                          int64_t{time.minute} * 60 + time.second - kEpochOffsetSeconds;
  std::string text = std::to_string(seconds);
  if (pad && text.size() < 10) text.insert(0, 10 - text.size(), '0');
  if (tenDigits) return text.substr(0, 10);
  char millis[8];
  std::snprintf(millis, sizeof millis, "%03d", time.millisecond % 1000);
  return text + millis;
}

std::string UnixTimeText(bool tenDigits, bool pad, os::Clock& clock) {
  os::LocalDateTime now = clock.localNow();
  now.millisecond = 0;
  return UnixTimeText(tenDigits, pad, now);
}

std::string DateTimeText(const os::LocalDateTime& time) {
  std::string text =
      std::to_string(time.year) + "年" + std::to_string(time.month) + "月" + std::to_string(time.day) + "日";
  if (time.second != 0) {
    text += std::to_string(time.hour) + "时" + std::to_string(time.minute) + "分" + std::to_string(time.second) + "秒";
  } else if (time.minute != 0) {
    text += std::to_string(time.hour) + "时" + std::to_string(time.minute) + "分";
  } else if (time.hour != 0) {
    text += std::to_string(time.hour) + "时";
  }
  return text;
}

}  // namespace corvalin::monitor
