// How one send ended, as the host's answer tells it. The platform refused the send for its
// rate limit exactly when the script reader (a `ScriptJson` loading the answer and reading
// its member "message" as text) reads "接口调用超过频率限制"; any other answer, JSON or not,
// is a delivery.
#pragma once

#include <string_view>

namespace corvalin::gateway {

enum class SendOutcome {
  kDelivered,    // the host answered anything but the rate limit
  kRateLimited,  // the host answered with the platform's rate-limit refusal
  kUnavailable,  // the operation is missing from the host's table: nothing was called
};

inline constexpr char kRateLimitMessage[] = "接口调用超过频率限制";

// True when the script reader would read the answer's "message" as the rate-limit text: the
// answer (code page 936) is one JSON value as JSON.parse reads it, nested no deeper than the
// reader allows, and a top-level object whose last member "message" gives that text as a
// string, or as an array of one such element (arrays read as their elements joined).
bool isRateLimitAnswer(std::string_view answer);

}  // namespace corvalin::gateway
