// `RepeatSendWorker`: one repetition of a repeat command. It sends, and while the host
// answers with the platform's rate limit it waits and sends the same message again, until the
// retry window ends. It shares the outbox's attempt, classification, rhythm and give-up log;
// it is not queued there because the repetitions of a command go out side by side.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/state/plugin_state.h"
#include "monitor/state/timings.h"
#include "os/cancellable_worker.h"
#include "os/platform.h"

namespace corvalin::monitor {

using SendOnce = std::function<std::string()>;  // one send; the host's answer

// Sends `message` with `send`, then again after each `timings.resendWait` for as long as the
// answer is the rate limit and `timings.retryWindow` since the first send has not ended; a
// repetition given up is logged. Ending the token ends it at its next wait (or before its
// first send). It takes part in the outbox's count of waiting sends: it arrives held, is
// released for its first send, is held again once refused and released when delivered.
void sendRepetition(const SendOnce& send, const OutboundMessage& message, const Timings& timings, os::Clock& clock,
                    os::StopToken& token, Outbox& outbox);

// One repetition of a repeat command: the job's content to its target, answering its
// reference, with the send operation of `kind`.
void runRepeatSendWorker(const PluginState& state, ChatKind kind, std::string_view jobText, os::StopToken& token);

}  // namespace corvalin::monitor
