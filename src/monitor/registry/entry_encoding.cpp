#include "monitor/registry/entry_encoding.h"

namespace corvalin::monitor {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kPartSeparator = ':';

bool startsCharacter(unsigned char byte) { return byte >= 0x80; }

// Bytes encoded wherever they stand, also as the second byte behind a lead byte (a pair
// that code page 936 does not define, but whose "=" the key list would still count).
bool alwaysEncoded(unsigned char byte) { return byte < 32 || byte == ':' || byte == '=' || byte == '%'; }

bool encodedAlone(unsigned char byte) { return alwaysEncoded(byte) || byte == '[' || byte == ']'; }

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

std::string encodeEntryPart(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (size_t i = 0; i < part.size(); ++i) {
    const auto byte = static_cast<unsigned char>(part[i]);
    if (startsCharacter(byte)) {
      out += part[i];
      if (i + 1 == part.size()) break;
      const auto second = static_cast<unsigned char>(part[++i]);
      if (alwaysEncoded(second)) {
        appendEncoded(out, second);
      } else {
        out += part[i];
      }
    } else if (encodedAlone(byte) || (i == 0 && byte == ' ')) {
      appendEncoded(out, byte);
    } else {
      out += part[i];
    }
  }
  return out;
}

std::string decodeEntryPart(std::string_view stored) {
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

std::string encodeEntry(const std::vector<std::string>& parts) {
  std::string stored;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) stored += kPartSeparator;
    stored += encodeEntryPart(parts[i]);
  }
  return stored;
}

std::vector<std::string> decodeEntry(std::string_view stored) {
  // Every ":" of a part is encoded, so each one left is a separator, even behind a lead byte
  // that ends a part. As `SplitText` does, a trailing separator adds no empty part.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = stored.find(kPartSeparator); at != std::string_view::npos; at = stored.find(kPartSeparator, start)) {
    parts.push_back(decodeEntryPart(stored.substr(start, at - start)));
    start = at + 1;
  }
  if (start < stored.size()) parts.push_back(decodeEntryPart(stored.substr(start)));
  return parts;
}

}  // namespace corvalin::monitor
