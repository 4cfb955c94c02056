// How an INI file's bytes become text and back, as the profile functions do it: a file that
// starts with the UTF-8 byte order mark is UTF-8 and is written back so; any other file is
// code page 936. Bytes the code page cannot read become "?" and never lose the rest.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::datafiles {

enum class IniEncoding { kCodePage936, kUtf8WithMark };

struct IniText {
  std::u16string text;
  IniEncoding encoding = IniEncoding::kCodePage936;
};

IniText decodeIniBytes(std::string_view bytes);
std::string encodeIniText(std::u16string_view text, IniEncoding encoding);

}  // namespace corvalin::datafiles
