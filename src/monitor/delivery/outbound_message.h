// One text the plugin sends into a chat, and the key under which sends keep their order.
#pragma once

#include <string>
#include <tuple>

#include "monitor/chat/chat_message.h"

namespace corvalin::monitor {

struct OutboundMessage {
  ChatKind kind = ChatKind::kPrivate;
  std::string target;
  std::string text;
  std::string reference;  // the id of the message answered
};

// Sends to one chat keep their order, whatever their reference.
struct ChatKey {
  ChatKind kind = ChatKind::kPrivate;
  std::string target;
  friend auto operator<=>(const ChatKey&, const ChatKey&) = default;
};

inline ChatKey chatKeyOf(const OutboundMessage& message) { return {message.kind, message.target}; }

}  // namespace corvalin::monitor
