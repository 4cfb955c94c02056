// The repeat commands: 复读 answers the command's message once per repetition in its chat;
// 无艾特复读 posts into the group of a callback id registered beforehand by a button press.
// Who may use them is the trigger mode's to say; the registered callback id lives until the
// `RepeatCleanupWorker` forgets it.
#pragma once

#include <functional>
#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/state/plugin_state.h"

namespace corvalin::monitor {

// 复读 followed by arguments. Subject to the trigger mode; sends no answer of its own.
void repeatInChat(PluginState& state, const ChatMessage& message);

// 无艾特复读 alone, open to anyone: the plugin waits for the master's button press.
void activateRepeatWithoutMention(PluginState& state, const ChatMessage& message);

// 无艾特复读 followed by arguments. Subject to the trigger mode; needs a registered callback id.
void repeatWithoutMention(PluginState& state, const ChatMessage& message);

// The trigger mode (key 触发模式 of 主人.ini): true unless the mode is "主人触发" and the
// sender is not the master. A missing key reads as "所有人触发".
bool mayUseRepeatCommands(const PluginState& state, std::string_view senderId);

// `RepeatCleanupWorker`: 复读.ini is deleted `timings.callbackLifetime` from now, instead of at
// the time set before.
void restartRepeatCleanup(PluginState& state);

// The end of the callback's lifetime: deletes 复读.ini, unless a restart or a stop came first.
void forgetCallback(PluginState& state, const std::function<bool()>& superseded);

}  // namespace corvalin::monitor
