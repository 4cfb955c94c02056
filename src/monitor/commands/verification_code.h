// The master binding's verification code: ten decimal digits from the operating system's
// secure random source, so that nobody can compute it from an id and the time; valid for ten
// minutes from the request that drew it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/platform.h"

namespace corvalin::monitor {

inline constexpr size_t kVerificationCodeDigits = 10;
inline constexpr int64_t kVerificationCodeLifetimeSeconds = 600;

// Nothing when the system's random source fails.
std::optional<std::string> drawVerificationCode(os::SecureRandom& random);

// Whether a code drawn at `requestTime` (its stored text, seconds since 1970) is still valid
// at `now`. A time that is missing or not a number, or that lies further ahead than the
// lifetime (a clock set back, a file edited by hand), counts as expired.
bool verificationCodeValid(std::string_view requestTime, int64_t now);

}  // namespace corvalin::monitor
