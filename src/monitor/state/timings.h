// Lifetimes, delays and the resend rhythm; the exports use these production values, tests
// shorter ones.
#pragma once

#include <chrono>

namespace corvalin::monitor {

struct Timings {
  std::chrono::milliseconds privateSessionLifetime{3590000};
  std::chrono::milliseconds groupSessionLifetime{290000};
  std::chrono::milliseconds callbackLifetime{290000};
  // A send the platform refused for its rate limit is sent again after this wait, for as long
  // as the retry window since the plugin was asked to send it has not ended.
  std::chrono::milliseconds resendWait{100};
  std::chrono::milliseconds retryWindow{290000};
};

}  // namespace corvalin::monitor
