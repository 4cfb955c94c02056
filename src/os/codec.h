// The OS seam (see platform.h). This header: conversions between the plugin's texts (code
// page 936 bytes), the JSON engine's and the script components' UTF-16, and UTF-8 for Linux
// file names and terminals.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::os {

// Code page 936 -> UTF-16. A byte that the code page cannot decode (a lone lead byte, a pair
// it does not define) becomes "?" and the rest of the text survives; on Windows the system's
// converter takes the byte behind such a lead byte into the "?" as well.
std::u16string toWide(std::string_view cp936);

// UTF-16 -> code page 936; characters the code page lacks become its default character "?".
std::string fromWide(std::u16string_view wide);

// UTF-8 <-> UTF-16, for file names on Linux and the dev host's terminal. Malformed input
// becomes U+FFFD (decoding) or is dropped as a lone surrogate would be (encoding: U+FFFD).
std::u16string wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::u16string_view wide);

// For the module's teardown, once nothing of the module runs: closes the converters kept for
// reuse (natively; Windows keeps none).
void releaseConverters();

inline std::string utf8FromCp936(std::string_view cp936) { return utf8FromWide(toWide(cp936)); }
inline std::string cp936FromUtf8(std::string_view utf8) { return fromWide(wideFromUtf8(utf8)); }

}  // namespace corvalin::os
