#include "monitor/repeat/repeat_send_worker.h"

#include "monitor/delivery/rate_limit.h"
#include "monitor/delivery/reply.h"
#include "monitor/repeat/repeat_arguments.h"

namespace corvalin::monitor {

void sendRepetition(const SendOnce& send, const RateLimitTest& isRateLimited, std::chrono::milliseconds resendWait,
                    os::StopToken& token) {
  for (;;) {
    const std::string response = send();
    // An ended worker skips reading the response: Uninit is waiting for it.
    if (token.stopRequested() || !isRateLimited(response)) return;
    if (!token.waitFor(resendWait)) return;
  }
}

void runRepeatSendWorker(const PluginState& state, ChatKind kind, std::string_view jobText, os::StopToken& token) {
  const RepeatJob job = parseRepeatJob(jobText);
  sendRepetition([&] { return sendToChat(state, kind, job.target, job.content, job.reference); },
                 [](const std::string& response) { return isRateLimitAnswer(response); }, state.timings.resendWait,
                 token);
}

}  // namespace corvalin::monitor
