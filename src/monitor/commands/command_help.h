// 帮助: the table of every command, one line each: the command, who may use it, what it
// does. The operators' guide (packaging/使用说明.txt) shows the same table; a test holds the
// guide to this one.
#pragma once

#include <span>
#include <string>

#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"

namespace corvalin::monitor {

inline constexpr char kHelpWord[] = "帮助";

struct CommandHelp {
  const char* command;
  const char* who;
  const char* what;
};

// In the order of the guide's table.
std::span<const CommandHelp> commandHelp();

// The framed text of 帮助.
std::string helpText();

void showHelp(Outbox& outbox, const ChatMessage& message);

}  // namespace corvalin::monitor
