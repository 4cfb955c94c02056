// Forwarding: while a session is open, a message that is no command is registered under
// the next number and sent, framed, into the session's chat, unless its source is muted.
#pragma once

#include <string>

#include "monitor/chat/chat_message.h"
#include "monitor/mute/mute_list.h"
#include "monitor/registry/reply_registry.h"
#include "monitor/session/session_context.h"

namespace corvalin::monitor {

// What forwarding uses: the session it forwards into, the mutes it obeys, the registry that
// numbers the forwards.
struct ForwardContext {
  SessionContext session;
  MuteList& mutes;
  ReplyRegistry& registry;
};

// The framed text of a forwarded message registered under `number`.
std::string forwardText(const ChatMessage& message, int number);

// Registers the message, then sends its forward text into the session; nothing when its
// group (a group message) or its sender (a one-to-one message) is muted.
void forwardMessage(const ForwardContext& forward, const ChatMessage& message);

}  // namespace corvalin::monitor
