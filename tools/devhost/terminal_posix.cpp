/*
 * Passes bytes through standard input and output unchanged, taking them to be UTF-8, and flushes
 * after each write.
 */
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "devhost/terminal.h"

namespace corvalin::devhost {

bool outputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void writeOutput(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void writeError(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

std::optional<std::string> readInputLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // getline() removes only the line feed, so input with CR LF ends still carries the CR.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace corvalin::devhost
