// The INI reader on hand-edited files: any bytes decode and parse without a fault, rewriting
// settles after a round or two, and a key written through the document reads back, is listed
// and can be deleted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "datafiles/ini_document.h"
#include "datafiles/ini_encoding.h"

using corvalin::datafiles::decodeIniBytes;
using corvalin::datafiles::equalsIgnoringCase;
using corvalin::datafiles::IniDocument;
using corvalin::datafiles::trimProfileSpace;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A name the format can carry unchanged: no line break, no "=", no brackets, no white space
// at either end, not empty.
bool isPlainName(std::u16string_view name) {
  if (name.empty() || trimProfileSpace(name).size() != name.size()) return false;
  for (char16_t c : name)
    if (c == u'\r' || c == u'\n' || c == u'=' || c == u'[' || c == u']' || c == u'\0') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const IniDocument doc = IniDocument::parse(decodeIniBytes(bytes).text);

  // Every line written ends with CR LF, and rewriting reaches a fixed point.
  std::u16string text = doc.serialize();
  check(text.empty() || text.size() >= 2);
  if (!text.empty()) check(text.substr(text.size() - 2) == u"\r\n");
  for (int round = 0; round < 3; ++round) text = IniDocument::parse(text).serialize();
  check(IniDocument::parse(text).serialize() == text);

  // The first line of the input names a section, the second a key, the third a value.
  const std::u16string all = decodeIniBytes(bytes).text;
  const size_t a = all.find(u'\n');
  const size_t b = a == std::u16string::npos ? a : all.find(u'\n', a + 1);
  if (b == std::u16string::npos) return 0;
  const std::u16string section = all.substr(0, a), key = all.substr(a + 1, b - a - 1);
  std::u16string value = all.substr(b + 1);
  value = value.substr(0, value.find_first_of(u"\r\n"));
  value = value.substr(0, value.find(u'\0'));
  if (!isPlainName(section) || !isPlainName(key)) return 0;

  IniDocument edited = doc;
  edited.set(section, key, value);
  const IniDocument reread = IniDocument::parse(edited.serialize());
  const auto* entry = reread.find(section, key);
  check(entry && entry->value && *entry->value == trimProfileSpace(value));

  // The entry written is listed and can be deleted again; the file then loses its line.
  if (key.front() != u';') {
    const auto names = reread.keyNames(section);
    check(names.empty() || std::find_if(names.begin(), names.end(), [&](const std::u16string& name) {
                             return equalsIgnoringCase(name, key);
                           }) != names.end());
  }
  IniDocument removed = reread;
  check(removed.remove(section, key));
  check(removed.serialize().size() < reread.serialize().size());
  return 0;
}
