// The master's 监控: opens a monitoring session in this chat, or closes the open one.
#pragma once

#include "monitor/chat_message.h"
#include "monitor/plugin_state.h"

namespace corvalin::monitor {

// Closes an open session of either kind, from any chat ("结束"), or opens one whose target
// is this chat ("开始").
void toggleSession(PluginState& state, const ChatMessage& message);

}  // namespace corvalin::monitor
