// The master binding's verification code: ten decimal digits from the operating system's
// secure random source, so that nobody can compute it from an id and the time.
#pragma once

#include <optional>
#include <string>

#include "os/platform.h"

namespace corvalin::monitor {

inline constexpr size_t kVerificationCodeDigits = 10;

// Nothing when the system's random source fails.
std::optional<std::string> drawVerificationCode(os::SecureRandom& random);

}  // namespace corvalin::monitor
