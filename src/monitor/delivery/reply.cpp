#include "monitor/delivery/reply.h"

namespace corvalin::monitor {

std::string sendToChat(const PluginState& state, ChatKind kind, std::string_view target, std::string_view text,
                       std::string_view reference) {
  if (kind == ChatKind::kGroup) return state.gateway.sendGroupMessage(target, text, {}, reference);
  return state.gateway.sendPrivateMessage(target, text, {}, reference);
}

void reply(const PluginState& state, const ChatMessage& message, std::string_view text) {
  sendToChat(state, message.kind, message.replyTarget(), text, message.messageId);
}

}  // namespace corvalin::monitor
