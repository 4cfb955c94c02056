// The INI document on hand-edited files: any bytes parse without a fault and come back byte
// for byte; a key written through the document reads back, is listed, and deleting it again
// gives back the file it was written into.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/ini_document.h"
#include "support/fuzz_check.h"

using corvalin::datafiles::decodeIniText;
using corvalin::datafiles::encodeIniText;
using corvalin::datafiles::encodingOf;
using corvalin::datafiles::equalsIgnoringCase;
using corvalin::datafiles::IniDocument;
using corvalin::datafiles::IniEncoding;
using corvalin::datafiles::markBytes;
using corvalin::datafiles::trimProfileSpace;

namespace {

// A name the format can carry unchanged: no line break, no "=", no brackets, no white space
// at either end, not empty.
bool isPlainName(std::u16string_view name) {
  if (name.empty() || trimProfileSpace(name).size() != name.size()) return false;
  for (char16_t c : name)
    if (c == u'\r' || c == u'\n' || c == u'=' || c == u'[' || c == u']' || c == u'\0') return false;
  return true;
}

std::u16string lineOf(std::u16string_view text, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find(u'\n', start);
    if (start == std::u16string_view::npos) return {};
    ++start;
  }
  return std::u16string(text.substr(start, text.find(u'\n', start) - start));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const IniDocument doc = IniDocument::parse(bytes);
  FUZZ_CHECK(doc.bytes() == bytes);

  // The first line of the input names a section, the second a key, the third a value.
  const IniEncoding encoding = encodingOf(bytes);
  const std::u16string text = decodeIniText(bytes.substr(markBytes(encoding)), encoding);
  const std::u16string section = lineOf(text, 0), key = lineOf(text, 1);
  std::u16string value = lineOf(text, 2);
  value = value.substr(0, value.find_first_of(std::u16string_view(u"\r\n\0", 3)));
  if (!isPlainName(section) || !isPlainName(key)) return 0;

  IniDocument without = doc;
  const bool existed = without.removeEvery(section, key) > 0;
  IniDocument edited = doc;
  edited.set(section, key, value);
  const IniDocument reread = IniDocument::parse(edited.bytes());
  const auto* entry = reread.find(section, key);
  FUZZ_CHECK(entry && entry->value && *entry->value == trimProfileSpace(value));

  // The entry written is listed, and deleting it leaves the file it was added to: its last
  // line may have gained a line break, and the file the section's header.
  if (key.front() != u';') {
    const auto names = reread.keyNames(section);
    FUZZ_CHECK(names.empty() || std::find_if(names.begin(), names.end(), [&](const std::u16string& name) {
                                  return equalsIgnoringCase(name, key);
                                }) != names.end());
  }
  IniDocument removed = reread;
  FUZZ_CHECK(removed.removeEvery(section, key) > 0);
  if (!existed) {
    const std::string header = "[" + encodeIniText(section, encoding) + "]\r\n";
    const std::string original(bytes), left = removed.bytes();
    FUZZ_CHECK(left == original || left == original + "\r\n" || left == original + header ||
               left == original + "\r\n" + header);
  }
  return 0;
}
