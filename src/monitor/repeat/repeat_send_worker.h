// `RepeatSendWorker`: one repetition of a repeat command. It sends, and while the host
// answers with the platform's rate limit it waits and sends the same message again.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/state/plugin_state.h"
#include "os/cancellable_worker.h"

namespace corvalin::monitor {

using SendOnce = std::function<std::string()>;                           // one send; the host's response
using RateLimitTest = std::function<bool(const std::string& response)>;  // true: send again

// Sends once, then again after each `resendWait` for as long as the response is rate-limited,
// with no limit on the number of sends. Ending the token ends it at its next wait.
void sendRepetition(const SendOnce& send, const RateLimitTest& isRateLimited, std::chrono::milliseconds resendWait,
                    os::StopToken& token);

// One repetition of a repeat command: the job's content to its target, answering its
// reference, with the send operation of `kind`; resent every `timings.resendWait` while
// rate-limited.
void runRepeatSendWorker(const PluginState& state, ChatKind kind, std::string_view jobText, os::StopToken& token);

}  // namespace corvalin::monitor
