// The two message handlers, one-to-one and group: twins of one design. Each refreshes an
// open session when the master speaks in a chat of the session's kind, then runs the first
// command of the chain that the text matches, or forwards the message while a session is
// open. Where the twins differ, the ChatMessage's kind decides.
#pragma once

#include <string>

#include "monitor/chat/chat_message.h"
#include "monitor/plugin_state.h"

namespace corvalin::monitor {

// Always 0.
int handleMessage(PluginState& state, const ChatMessage& message);

int handlePrivateMessage(PluginState& state, std::string senderId, std::string messageId, std::string text);
int handleGroupMessage(PluginState& state, std::string groupId, std::string senderId, std::string messageId,
                       std::string text);

}  // namespace corvalin::monitor
