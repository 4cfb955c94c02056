// The repeat commands: 复读 answers the command's message once per repetition in its chat;
// 无艾特复读 posts into the group of a callback id registered beforehand by a button press.
#pragma once

#include "monitor/chat_message.h"
#include "monitor/plugin_state.h"

namespace corvalin::monitor {

// 复读 followed by arguments. Subject to the trigger mode; sends no answer of its own.
void repeatInChat(PluginState& state, const ChatMessage& message);

// 无艾特复读 alone, open to anyone: the plugin waits for the master's button press.
void activateRepeatWithoutMention(PluginState& state, const ChatMessage& message);

// 无艾特复读 followed by arguments. Subject to the trigger mode; needs a registered callback id.
void repeatWithoutMention(PluginState& state, const ChatMessage& message);

}  // namespace corvalin::monitor
