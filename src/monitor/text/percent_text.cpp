#include "monitor/text/percent_text.h"

namespace corvalin::monitor {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool startsCharacter(unsigned char byte) { return byte >= 0x80; }

bool isAnyOf(unsigned char byte, std::string_view set) { return set.find(static_cast<char>(byte)) != set.npos; }

bool alwaysEncoded(unsigned char byte, const PercentRule& rule) {
  return byte < 32 || byte == '%' || isAnyOf(byte, rule.anywhere);
}

void appendEncoded(std::string& out, unsigned char byte) {
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// The value of an uppercase hex digit, or -1.
int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentEncode(std::string_view text, const PercentRule& rule) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (startsCharacter(byte)) {
      out += text[i];
      if (i + 1 == text.size()) break;
      const auto second = static_cast<unsigned char>(text[++i]);
      if (alwaysEncoded(second, rule)) {
        appendEncoded(out, second);
      } else {
        out += text[i];
      }
      continue;
    }
    const bool edgeSpace = byte == ' ' && (i == 0 || (rule.trailingSpace && i + 1 == text.size()));
    if (alwaysEncoded(byte, rule) || isAnyOf(byte, rule.alone) || edgeSpace) {
      appendEncoded(out, byte);
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string percentDecode(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    const int high = stored[i] == '%' && i + 2 < stored.size() ? hexValue(stored[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(stored[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high << 4 | low);
      i += 2;
    } else {
      out += stored[i];
    }
  }
  return out;
}

}  // namespace corvalin::monitor
