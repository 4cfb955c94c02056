// The OS seam (see platform.h). This header: conversions between the plugin's texts (code
// page 936 bytes), the JSON engine's and the script components' UTF-16, and UTF-8 for Linux
// file names and terminals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalin::os {

// Code page 936 <-> UTF-16 as the system's converter gives it (MultiByteToWideChar and
// WideCharToMultiByte with code page 936, no flags and no default character of the caller's): on
// Windows the system's, elsewhere the portable one with the system's tables (portable_cp936.h).

// Code page 936 -> UTF-16. A lead byte followed by any byte but NUL makes a pair with it, and a
// pair the code page does not define becomes one "?"; a lead byte at the end or before a NUL
// becomes "?"; the rest of the text survives.
std::u16string toWide(std::string_view cp936);
// The same into `out`, which has room for cp936.size() code units (each byte or pair gives one);
// returns how many it wrote.
size_t toWide(std::string_view cp936, char16_t* out) noexcept;
// The same up to the first NUL of `cp936`: a NUL ends a text given to the plugin. `out` has room
// for cp936.size() code units.
size_t toWideUpToNul(std::string_view cp936, char16_t* out) noexcept;

// UTF-16 -> code page 936. A character the code page lacks becomes its best fit where the system
// has one (U+0100 becomes A8 A1, the code of U+0101), else the default character "?"; each half
// of a surrogate pair is such a character.
std::string fromWide(std::u16string_view wide);

// UTF-8 <-> UTF-16, for file names on Linux and the dev host's terminal. Malformed input
// becomes U+FFFD (decoding) or is dropped as a lone surrogate would be (encoding: U+FFFD).
std::u16string wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::u16string_view wide);

inline std::string utf8FromCp936(std::string_view cp936) { return utf8FromWide(toWide(cp936)); }
inline std::string cp936FromUtf8(std::string_view utf8) { return fromWide(wideFromUtf8(utf8)); }

}  // namespace corvalin::os
