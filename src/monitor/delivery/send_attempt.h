// One attempt of a send and what the host's answer says about it. The host answers every
// send; the one refusal the plugin knows is the JSON answer whose member "message" is the
// platform's rate limit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gateway/host_gateway.h"
#include "monitor/delivery/outbound_message.h"

namespace corvalin::monitor {

inline constexpr char kRateLimitMessage[] = "接口调用超过频率限制";

// The host's answer to one call of the send operation of the message's kind; nothing when
// the operation is unavailable and nothing was called.
std::optional<std::string> callSend(const gateway::HostGateway& gateway, const OutboundMessage& message);

// The cheap test: the answer's bytes hold the rate-limit text. False means delivered; true
// still needs isRateLimitAnswer, which reads the JSON through a script engine.
bool mayBeRateLimitAnswer(std::string_view answer);

// True when the answer is JSON whose member "message" is the rate-limit text.
bool isRateLimitAnswer(std::string_view answer);

}  // namespace corvalin::monitor
