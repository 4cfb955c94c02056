// How an INI file's bytes become lines of text and back, as the profile functions read them: a
// file that starts with the UTF-8 byte order mark is UTF-8 and is written back so; any other
// file is code page 936. Only the names and values that a read returns or a write sets are
// converted; a line that nobody asks for is kept as its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalin::datafiles {

enum class IniEncoding { kCodePage936, kUtf8WithMark };

// The encoding of a file, and how many of its first bytes are the mark.
IniEncoding encodingOf(std::string_view fileBytes);
size_t markBytes(IniEncoding encoding);

// The byte length of the line at the start of `bytes` (its line break not included), and of
// the line break behind it: CR LF, CR or LF, none at the end of the file. In code page 936
// a lead byte takes the byte behind it into its character, even a CR or an LF, as the
// system's converter does, so that byte ends no line.
struct LineExtent {
  size_t content = 0;
  size_t lineBreak = 0;
};
LineExtent lineAt(std::string_view bytes, IniEncoding encoding);

std::u16string decodeIniText(std::string_view bytes, IniEncoding encoding);
std::string encodeIniText(std::u16string_view text, IniEncoding encoding);

}  // namespace corvalin::datafiles
