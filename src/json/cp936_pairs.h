// Code page 936 text decoded without the system converter where that gives the same result: the
// code page is stateless, ASCII bytes stand for themselves, and every double-byte character
// decodes alone as it does in a longer text. The UTF-16 of each lead byte's pairs is taken once
// from the converter itself (os::toWide) and kept; a text with a byte or pair that did not decode
// to exactly one code unit there is left to the converter.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalin::json {

// Writes the UTF-16 of `bytes` to `out` (room for bytes.size() code units) and returns its
// length, or returns -1 when the text needs the converter.
ptrdiff_t decodeCp936(std::string_view bytes, char16_t* out) noexcept;

// Whether every code unit is ASCII, and the text narrowed to bytes (`out` holds text.size()).
bool isAscii(std::u16string_view text) noexcept;
void narrowAscii(std::u16string_view text, char* out) noexcept;

}  // namespace corvalin::json
