#include "datafiles/ini_encoding.h"

#include "os/codec.h"

namespace corvalin::datafiles {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Character by character, for text the codec rejects as a whole: a malformed or unmapped
// character becomes "?", as the system's conversion does, and the rest survives.
std::u16string decodeEachCharacter(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    const bool pair = isLeadByte(c) && i + 1 < bytes.size() && isTrailByte(static_cast<unsigned char>(bytes[i + 1]));
    const std::u16string one = pair ? os::toWide(bytes.substr(i, 2)) : std::u16string();
    out += one.empty() ? std::u16string(u"?") : one;
    i += pair ? 2 : 1;
  }
  return out;
}

}  // namespace

IniText decodeIniBytes(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
    return {os::wideFromUtf8(bytes.substr(kUtf8Mark.size())), IniEncoding::kUtf8WithMark};
  std::u16string text = os::toWide(bytes);
  if (text.empty() && !bytes.empty()) text = decodeEachCharacter(bytes);
  return {std::move(text), IniEncoding::kCodePage936};
}

std::string encodeIniText(std::u16string_view text, IniEncoding encoding) {
  if (encoding == IniEncoding::kUtf8WithMark) return std::string(kUtf8Mark) + os::utf8FromWide(text);
  return os::fromWide(text);
}

}  // namespace corvalin::datafiles
