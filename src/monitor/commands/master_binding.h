// Master binding: anyone may ask for a verification code, which goes only to the host's
// log and stays the same for the ten minutes it is valid; whoever sends it back with
// #设置主人 in that time becomes the master, and the host's log says so. An open session
// ends when the master changes.
#pragma once

#include <string>
#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/state/plugin_state.h"

namespace corvalin::monitor {

inline constexpr char kBindCommand[] = "#设置主人";

// The sender is the bound master (no sender is while none is bound).
bool isMaster(const PluginState& state, std::string_view senderId);

// A master is bound: `masterId` is not empty.
bool masterBound(const PluginState& state);

// The answer to a master's command while no master is bound, so that a new operator learns
// how to bind one instead of hearing nothing.
void answerNoMasterYet(PluginState& state, const ChatMessage& message);

// A message that starts with #设置主人: alone it asks for the code, with a code it verifies.
void handleMasterBinding(PluginState& state, const ChatMessage& message);

// The text without its spaces: ASCII spaces and full-width ones (A1 A1), never splitting a
// double-byte character.
std::string withoutSpaces(std::string_view text);

}  // namespace corvalin::monitor
