// The writer's escapes: backslash, "/", double quote and the controls 8, 9, 10, 12 and 13 are
// written as a backslash and a letter; nothing else is escaped (no \u escapes).
#pragma once

#include <string_view>

namespace corvalin::json {

struct EscapeLetters {
  char16_t of[128] = {};
  constexpr EscapeLetters() {
    of[u'\\'] = u'\\';
    of[u'/'] = u'/';
    of[u'"'] = u'"';
    of[8] = u'b';
    of[9] = u't';
    of[10] = u'n';
    of[12] = u'f';
    of[13] = u'r';
  }
};
inline constexpr EscapeLetters kEscapeLetters;

// The letter written after the backslash for `c`, or 0 when it is written as it is.
constexpr char16_t escapeLetterOf(char16_t c) { return c < 128 ? kEscapeLetters.of[c] : u'\0'; }

constexpr bool needsNoEscape(std::u16string_view text) {
  for (char16_t c : text) {
    if (escapeLetterOf(c) != 0) return false;
  }
  return true;
}

}  // namespace corvalin::json
