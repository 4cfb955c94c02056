// The portable code page 936 converter: the system's tables (os/cp936_tables.h) read the way the
// system's converter reads them, so that it converts as MultiByteToWideChar(936, 0, …) and
// WideCharToMultiByte(936, 0, …, nullptr, nullptr) do. The native build converts with it; the
// Win32 test build holds it against the system's converter.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalin::os::portable {

// Writes the UTF-16 of `bytes` to `out`, which has room for bytes.size() code units (each byte or
// pair gives one), and returns how many it wrote. A lead byte followed by any byte but NUL makes
// a pair with it; a lead byte at the end or before a NUL becomes "?".
size_t decodeCp936(std::string_view bytes, char16_t* out) noexcept;

// The same up to the first NUL of `bytes` (or their end): how many bytes it read before it and
// how many code units it wrote. One pass instead of a search for the NUL and then the decoding.
struct Cp936Prefix {
  size_t bytes;
  size_t units;
};
Cp936Prefix decodeCp936UpToNul(std::string_view bytes, char16_t* out) noexcept;

// The code page 936 bytes of `wide`: encodedCp936Size of them, written by encodeCp936 to `out`.
size_t encodedCp936Size(std::u16string_view wide) noexcept;
void encodeCp936(std::u16string_view wide, char* out) noexcept;

}  // namespace corvalin::os::portable
