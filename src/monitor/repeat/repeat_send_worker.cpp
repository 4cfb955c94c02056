#include "monitor/repeat/repeat_send_worker.h"

#include "monitor/delivery/rate_limit.h"
#include "monitor/repeat/repeat_arguments.h"

namespace corvalin::monitor {

void sendRepetition(const SendOnce& send, const OutboundMessage& message, const Timings& timings, os::Clock& clock,
                    os::StopToken& token, Outbox& outbox) {
  if (token.stopRequested()) return;
  outbox.releaseElsewhere();
  const std::chrono::milliseconds start = clock.monotonicNow();
  for (bool refusedBefore = false;; refusedBefore = true) {
    const std::string answer = send();
    if (token.stopRequested()) {
      if (!refusedBefore && isRateLimitAnswer(answer)) outbox.droppedElsewhere();
      return;
    }
    if (!isRateLimitAnswer(answer)) {
      if (refusedBefore) outbox.releaseElsewhere();
      return;
    }
    if (!refusedBefore) outbox.holdElsewhere(1);
    if (!token.waitFor(timings.resendWait)) return;
    if (clock.monotonicNow() - start >= timings.retryWindow) {
      outbox.giveUpElsewhere(message);
      return;
    }
  }
}

void runRepeatSendWorker(const PluginState& state, ChatKind kind, std::string_view jobText, os::StopToken& token) {
  const RepeatJob job = parseRepeatJob(jobText);
  const OutboundMessage message{kind, job.target, job.content, job.reference};
  sendRepetition([&] { return callSend(state.gateway, message).value_or(std::string()); }, message, state.timings,
                 state.clock(), token, state.outbox);
}

}  // namespace corvalin::monitor
