// The small text helpers of the message handlers. Texts are code page 936 bytes: lengths
// count bytes, and a search never matches inside a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::monitor {

// The text's ASCII digits in their order (full-width digits are not included).
std::string DigitsOf(std::string_view text);

// Full-width forms folded to ASCII, leading white space skipped, an optional sign, then the
// decimal digits up to the first other character; wraps modulo 2^32; 0 without digits.
int32_t TextToInt(std::string_view text);

// The same number without the wrap: none when it does not fit in 32 bits.
std::optional<int32_t> TextToIntUnwrapped(std::string_view text);

// The pieces between separators: a leading or doubled separator gives an empty piece, a
// trailing one none, and the empty text no piece at all.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// The text without its last k bytes; empty when it has k bytes or fewer.
std::string DropRight(std::string_view text, size_t k);

// "┃" + the id without its last k bytes + "...".
std::string ShortId(std::string_view id, size_t k);

// The text with every control character (C0 and DEL) as a space, so that outside text quoted
// in a log line cannot start a line of its own. No such byte is part of a double-byte character.
std::string singleLineText(std::string_view text);

// The byte offset of the first occurrence of `needle` at or after `from` that starts on a
// character boundary (`from` must be one), or npos.
size_t findText(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace corvalin::monitor
