#include "monitor/delivery/reply.h"

#include <string>
#include <utility>

namespace corvalin::monitor {

void sendToChat(const PluginState& state, ChatKind kind, std::string_view target, std::string_view text,
                std::string_view reference, Completion done) {
  state.outbox.send({kind, std::string(target), std::string(text), std::string(reference)}, std::move(done));
}

void reply(const PluginState& state, const ChatMessage& message, std::string_view text) {
  sendToChat(state, message.kind, message.replyTarget(), text, message.messageId);
}

}  // namespace corvalin::monitor
