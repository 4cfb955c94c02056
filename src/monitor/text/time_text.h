// Time stamps and date texts of the message handlers, from an explicit local time or a clock.
#pragma once

#include <string>

#include "os/local_date_time.h"
#include "os/platform.h"

namespace corvalin::monitor {

// Seconds from 1970-01-01 08:00:00 to `time`, both read as local time (the Unix time on a
// machine at UTC+8), in decimal; padded with leading "0" to 10 characters when `pad` is set.
// With `tenDigits` the first 10 characters; otherwise followed by the time's milliseconds as
// three digits.
std::string UnixTimeText(bool tenDigits, bool pad, const os::LocalDateTime& time);
// The same for the clock's current time, read to the whole second.
std::string UnixTimeText(bool tenDigits, bool pad, os::Clock& clock);

// "2025年3月2日14时5分7秒", leaving out trailing zero parts of the time ("2025年3月2日14时",
// "2025年3月2日" at midnight).
std::string DateTimeText(const os::LocalDateTime& time);

}  // namespace corvalin::monitor
