// The trigger mode (key 触发模式 of 主人.ini): who may use 复读 and 无艾特复读 with arguments.
#pragma once

#include <string_view>

#include "monitor/plugin_state.h"

namespace corvalin::monitor {

// True unless the mode is "主人触发" and the sender is not the master. A missing key reads
// as "所有人触发".
bool mayUseRepeatCommands(const PluginState& state, std::string_view senderId);

}  // namespace corvalin::monitor
