// The in-memory form of an INI file as the profile functions see it: sections of entries,
// in file order, text in UTF-16. Parsing drops blank lines and the white space around
// names and values; writing produces "[name]\r\n" and "key=value\r\n" lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::datafiles {

struct IniEntry {
  std::u16string name;
  std::optional<std::u16string> value;  // none for a line without "="
};

struct IniSection {
  std::u16string name;  // empty for the entries before the first section header
  std::vector<IniEntry> entries;
};

class IniDocument {
 public:
  static IniDocument parse(std::u16string_view text);
  std::u16string serialize() const;

  // The entry, or null. Names are compared case-insensitively after trimming white space.
  const IniEntry* find(std::u16string_view section, std::u16string_view key) const;

  // Sets the value, adding the entry or section where missing; false when nothing changed.
  bool set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // The names of the first section `section`'s entries, in file order, as the profile
  // functions list them: entries without "=" and names starting with ";" are left out, and
  // an empty first name leaves none. Unlike a lookup, the name given is compared untrimmed;
  // "" names the entries before the first header.
  std::vector<std::u16string> keyNames(std::u16string_view section) const;

  // Deletes the first entry `key` of the sections `section` (names compared untrimmed, ""
  // for the entries before the first header); false when there was none.
  bool remove(std::u16string_view section, std::u16string_view key);

 private:
  std::vector<IniSection> sections_{IniSection{}};
};

bool isProfileSpace(char16_t c);
std::u16string_view trimProfileSpace(std::u16string_view text);
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace corvalin::datafiles
