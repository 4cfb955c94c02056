// The dev host's console: UTF-8 text out and in, whatever the platform's console wants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvalin::devhost {

// True when standard output is a terminal (then the transcript uses colours).
bool outputIsTerminal();

// Writes UTF-8 text to standard output (or standard error) and flushes it.
void writeOutput(std::string_view utf8);
void writeError(std::string_view utf8);

// One line of standard input as UTF-8, without its line end; nothing at the end of input.
std::optional<std::string> readInputLine();

}  // namespace corvalin::devhost
