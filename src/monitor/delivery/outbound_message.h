// One text the plugin sends into a chat, the key under which sends keep their order, and the
// one host call that sends it.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "gateway/host_gateway.h"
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
  friend bool operator<(const ChatKey& a, const ChatKey& b) {
    return std::tie(a.kind, a.target) < std::tie(b.kind, b.target);
  }
};

inline ChatKey chatKeyOf(const OutboundMessage& message) { return {message.kind, message.target}; }

// One call of the send operation of the chat's kind, and how it ended.
gateway::SendOutcome callSend(const gateway::HostGateway& gateway, const ChatKey& chat, std::string_view text,
                              std::string_view reference);

}  // namespace corvalin::monitor
