#include "monitor/registry/entry_encoding.h"

#include "monitor/text/percent_text.h"

namespace corvalin::monitor {

namespace {

constexpr char kPartSeparator = ':';

// ":" would split a part and "=" add a key, wherever they stand (also as the second byte of a
// pair that code page 936 does not define, which the key list reads all the same); "[" and
// "]" would start or end a section.
constexpr PercentRule kPartRule{":=", "[]"};

}  // namespace

std::string encodeEntryPart(std::string_view part) { return percentEncode(part, kPartRule); }

std::string decodeEntryPart(std::string_view stored) { return percentDecode(stored); }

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
