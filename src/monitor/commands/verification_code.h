// The master binding's verification code: ten decimal digits from the operating system's
// secure random source, so that nobody can compute it from an id and the time.
#pragma once

#include <optional>
#include <string>

namespace corvalin::monitor {

inline constexpr size_t kVerificationCodeDigits = 10;

// Nothing when the system's random source fails.
std::optional<std::string> drawVerificationCode();

}  // namespace corvalin::monitor
