#include "monitor/delivery/outbound_message.h"

namespace corvalin::monitor {

std::optional<std::string> callSend(const gateway::HostGateway& gateway, const OutboundMessage& message) {
  if (message.kind == ChatKind::kGroup)
    return gateway.trySendGroupMessage(message.target, message.text, {}, message.reference);
  return gateway.trySendPrivateMessage(message.target, message.text, {}, message.reference);
}

}  // namespace corvalin::monitor
