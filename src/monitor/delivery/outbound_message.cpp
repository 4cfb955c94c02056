#include "monitor/delivery/outbound_message.h"

namespace corvalin::monitor {

gateway::SendOutcome callSend(const gateway::HostGateway& gateway, const ChatKey& chat, std::string_view text,
                              std::string_view reference) {
  if (chat.kind == ChatKind::kGroup) return gateway.trySendGroupMessage(chat.target, text, {}, reference);
  return gateway.trySendPrivateMessage(chat.target, text, {}, reference);
}

}  // namespace corvalin::monitor
