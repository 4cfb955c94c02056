// One text the plugin sends into a chat, the key under which sends keep their order, and the
// one host call that sends it.
#pragma once

#include <optional>
#include <string>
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

// The host's answer to one call of the send operation of the message's kind; nothing when
// the operation is unavailable and nothing was called.
std::optional<std::string> callSend(const gateway::HostGateway& gateway, const OutboundMessage& message);

}  // namespace corvalin::monitor
