#include "monitor/delivery/send_attempt.h"

#include "monitor/text/json_member.h"

namespace corvalin::monitor {

std::optional<std::string> callSend(const gateway::HostGateway& gateway, const OutboundMessage& message) {
  if (message.kind == ChatKind::kGroup)
    return gateway.trySendGroupMessage(message.target, message.text, {}, message.reference);
  return gateway.trySendPrivateMessage(message.target, message.text, {}, message.reference);
}

bool mayBeRateLimitAnswer(std::string_view answer) { return answer.find(kRateLimitMessage) != std::string_view::npos; }

bool isRateLimitAnswer(std::string_view answer) {
  return mayBeRateLimitAnswer(answer) && jsonMemberText(answer, "message") == kRateLimitMessage;
}

}  // namespace corvalin::monitor
