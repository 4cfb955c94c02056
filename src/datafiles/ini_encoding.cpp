/*
 * Strips the mark on decoding and puts it back on encoding, so the caller must carry the returned
 * encoding along with the text.
 */
#include "datafiles/ini_encoding.h"

#include "os/codec.h"

namespace corvalin::datafiles {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

IniText decodeIniBytes(std::string_view bytes) {
  // substr stops at the end, so input shorter than the mark just fails to match.
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
    return {os::wideFromUtf8(bytes.substr(kUtf8Mark.size())), IniEncoding::kUtf8WithMark};
  return {os::toWide(bytes), IniEncoding::kCodePage936};
}

std::string encodeIniText(std::u16string_view text, IniEncoding encoding) {
  if (encoding == IniEncoding::kUtf8WithMark) return std::string(kUtf8Mark) + os::utf8FromWide(text);
  return os::fromWide(text);
}

}  // namespace corvalin::datafiles
