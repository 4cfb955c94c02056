// Texts from outside (chat ids) stored where some of their bytes would mean something to the
// file: such a byte is written as "%" and two uppercase hex digits. "%" itself and every byte
// below 32 always are; each use names the other bytes that must not stand as they are.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::monitor {

struct PercentRule {
  std::string_view anywhere;   // encoded wherever they stand, also behind a lead byte
  std::string_view alone;      // encoded where they are a character of their own, not the second byte of one
  bool trailingSpace = false;  // a space at the end is encoded too (one at the start always is)
};

// Bytes of 0x80 and more are code page 936 characters and stay as they are. A byte of `alone`
// that is the second byte of a double-byte character stays too: the character must stay whole
// for the profile functions to read it.
std::string percentEncode(std::string_view text, const PercentRule& rule);

// The inverse: "%" followed by two uppercase hex digits is that byte; any other "%" stays.
std::string percentDecode(std::string_view stored);

}  // namespace corvalin::monitor
