/*
 * Talks to a Windows console in UTF-16 and to a pipe or file in UTF-8 bytes, choosing anew on each
 * call by what the standard handle is.
 */
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "devhost/terminal.h"
#include "os/codec.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
// For SDK headers that do not define it yet.
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace corvalin::devhost {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  // The call fails for handles that are not consoles, such as files and pipes; the mode itself is
  // not needed.
  return GetConsoleMode(handle, &mode) != 0;
}

// A console takes UTF-16; a pipe or a file takes the UTF-8 bytes unchanged.
void writeTo(DWORD which, std::string_view utf8) {
  HANDLE handle = GetStdHandle(which);
  if (isConsole(handle)) {
    const std::u16string wide = os::wideFromUtf8(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written = 0;
  WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

bool outputIsTerminal() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) return false;
  // Colours are escape sequences; ask the console to interpret them.
  SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return true;
}

void writeOutput(std::string_view utf8) { writeTo(STD_OUTPUT_HANDLE, utf8); }

void writeError(std::string_view utf8) { writeTo(STD_ERROR_HANDLE, utf8); }

std::optional<std::string> readInputLine() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (isConsole(in)) {
    std::u16string line;
    for (;;) {
      wchar_t c = 0;
      DWORD read = 0;
      // A failed or empty read ends the input, but text typed before it is still returned as a
      // last line.
      if (!ReadConsoleW(in, &c, 1, &read, nullptr) || read == 0) {
        if (line.empty()) return std::nullopt;
        break;
      }
      if (c == L'\n') break;
      if (c != L'\r') line.push_back(static_cast<char16_t>(c));
    }
    // Converted once the line is complete, because a character outside the basic plane arrives as
    // two units that only make sense together.
    return os::utf8FromWide(line);
  }
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace corvalin::devhost
