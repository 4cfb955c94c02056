#include "monitor/commands/verification_code.h"

#include <array>
#include <charconv>

#include "os/platform.h"

namespace corvalin::monitor {

namespace {

// Bytes from 250 up are dropped: 250 is the largest multiple of 10 a byte can hold, so
// every digit is equally likely.
constexpr unsigned kUnbiasedBytes = 250;

}  // namespace

std::optional<std::string> drawVerificationCode(os::SecureRandom& random) {
  std::string code;
  while (code.size() < kVerificationCodeDigits) {
    std::array<unsigned char, 16> bytes;
    if (!random.fill(bytes.data(), bytes.size())) return std::nullopt;
    for (const unsigned char byte : bytes) {
      if (byte >= kUnbiasedBytes || code.size() == kVerificationCodeDigits) continue;
      code.push_back(static_cast<char>('0' + byte % 10));
    }
  }
  return code;
}

bool verificationCodeValid(std::string_view requestTime, int64_t now) {
  if (requestTime.empty()) return false;
  int64_t requested = 0;
  const char* end = requestTime.data() + requestTime.size();
  const auto [stop, error] = std::from_chars(requestTime.data(), end, requested);
  if (error != std::errc() || stop != end) return false;
  return requested > now - kVerificationCodeLifetimeSeconds && requested <= now + kVerificationCodeLifetimeSeconds;
}

}  // namespace corvalin::monitor
