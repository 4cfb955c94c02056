#include "monitor/delivery/reply.h"

#include <string>
#include <utility>

namespace corvalin::monitor {

void sendToChat(Outbox& outbox, ChatKind kind, std::string_view target, std::string_view text,
                std::string_view reference, Completion done) {
  outbox.send({kind, std::string(target), std::string(text), std::string(reference)}, std::move(done));
}

void reply(Outbox& outbox, const ChatMessage& message, std::string_view text) {
  sendToChat(outbox, message.kind, message.replyTarget(), text, message.messageId);
}

}  // namespace corvalin::monitor
