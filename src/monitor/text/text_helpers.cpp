#include "monitor/text/text_helpers.h"

#include "script/pattern_matcher.h"

namespace corvalin::monitor {
namespace {

bool isLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Full-width letters, digits and signs (first byte A3) and a few punctuation marks as ASCII.
std::string foldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80 || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (lead == 0xA3) {
      out += static_cast<char>(trail & 0x7F);
    } else if (lead == 0xA1 && trail == 0xA1) {
      out += ' ';
    } else if (lead == 0xA1 && trail == 0xAB) {
      out += '~';
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      out += '*';
    } else {
      out += static_cast<char>(lead);
      out += static_cast<char>(trail);
    }
  }
  return out;
}

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number at the start of the text as TextToInt reads it: its value modulo 2^32, and
// its magnitude as far as 32 bits.
struct LeadingNumber {
  uint32_t wrapped = 0;
  bool negative = false;
  uint64_t magnitude = 0;  // stops growing once it is past 32 bits
};

LeadingNumber readLeadingNumber(std::string_view text) {
  const std::string folded = foldFullWidth(text);
  size_t i = 0;
  while (i < folded.size() && isWhiteSpace(folded[i])) ++i;
  LeadingNumber number;
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) number.negative = folded[i++] == '-';
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    const auto digit = static_cast<uint32_t>(folded[i] - '0');
    number.wrapped = number.wrapped * 10u + digit;
    if (number.magnitude <= UINT32_MAX) number.magnitude = number.magnitude * 10u + digit;
  }
  if (number.negative) number.wrapped = 0u - number.wrapped;
  return number;
}

}  // namespace

std::string DigitsOf(std::string_view text) {
  script::PatternMatcher matcher;
  std::string digits;
  if (!matcher.execute("[0-9]", text)) return digits;
  const int count = matcher.matchCount();
  for (int i = 1; i <= count; ++i) digits += matcher.matchText(i);
  return digits;
}

int32_t TextToInt(std::string_view text) { return static_cast<int32_t>(readLeadingNumber(text).wrapped); }

std::optional<int32_t> TextToIntUnwrapped(std::string_view text) {
  const LeadingNumber number = readLeadingNumber(text);
  const uint64_t limit = number.negative ? uint64_t{1} << 31 : INT32_MAX;
  if (number.magnitude > limit) return std::nullopt;
  return static_cast<int32_t>(number.wrapped);
}

std::string singleLineText(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

size_t findText(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); i += isLeadByte(text[i]) ? 2 : 1) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  for (size_t at = findText(text, separator); at != std::string_view::npos; at = findText(text, separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string DropRight(std::string_view text, size_t k) {
  return text.size() <= k ? std::string() : std::string(text.substr(0, text.size() - k));
}

std::string ShortId(std::string_view id, size_t k) { return "┃" + DropRight(id, k) + "..."; }

}  // namespace corvalin::monitor
