#include "monitor/repeat_send_worker.h"

namespace corvalin::monitor {

void sendRepetition(const SendOnce& send, const RateLimitTest& isRateLimited, std::chrono::milliseconds resendWait,
                    os::StopToken& token) {
  while (isRateLimited(send())) {
    if (!token.waitFor(resendWait)) return;
  }
}

}  // namespace corvalin::monitor
