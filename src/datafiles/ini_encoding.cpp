#include "datafiles/ini_encoding.h"

#include "os/codec.h"

namespace corvalin::datafiles {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

bool isLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

IniEncoding encodingOf(std::string_view fileBytes) {
  return fileBytes.starts_with(kUtf8Mark) ? IniEncoding::kUtf8WithMark : IniEncoding::kCodePage936;
}

size_t markBytes(IniEncoding encoding) { return encoding == IniEncoding::kUtf8WithMark ? kUtf8Mark.size() : 0; }

LineExtent lineAt(std::string_view bytes, IniEncoding encoding) {
  // UTF-8 never has a CR or an LF inside a character.
  const bool pairs = encoding == IniEncoding::kCodePage936;
  size_t end = 0;
  while (end < bytes.size() && !isLineBreak(bytes[end])) end += pairs && isLeadByte(bytes[end]) ? 2 : 1;
  end = std::min(end, bytes.size());
  LineExtent line{end, 0};
  if (end < bytes.size()) line.lineBreak = bytes.substr(end).starts_with("\r\n") ? 2 : 1;
  return line;
}

std::u16string decodeIniText(std::string_view bytes, IniEncoding encoding) {
  return encoding == IniEncoding::kUtf8WithMark ? os::wideFromUtf8(bytes) : os::toWide(bytes);
}

std::string encodeIniText(std::u16string_view text, IniEncoding encoding) {
  return encoding == IniEncoding::kUtf8WithMark ? os::utf8FromWide(text) : os::fromWide(text);
}

}  // namespace corvalin::datafiles
