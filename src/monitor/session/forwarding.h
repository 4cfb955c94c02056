// Forwarding: while a session is open, a message that is no command is registered under
// the next number and sent, framed, into the session's chat, unless its source is muted.
#pragma once

#include <string>

#include "monitor/chat/chat_message.h"
#include "monitor/session/session_file.h"
#include "monitor/state/plugin_state.h"

namespace corvalin::monitor {

// The framed text of a forwarded message registered under `number`.
std::string forwardText(const ChatMessage& message, int number);

// Registers the message, then sends its forward text into the open session; nothing when its
// group (a group message) or its sender (a one-to-one message) is muted.
void forwardMessage(PluginState& state, const ChatMessage& message, const SessionRecord& session);

}  // namespace corvalin::monitor
