// An INI file as the profile functions see it, kept as its lines: each line's bytes as they
// are on disk, and what the line means to the profile functions (a section header, an entry,
// or nothing), its names and value in UTF-16. An edit replaces, inserts or deletes the one
// line of the entry it concerns; every other line keeps its bytes, whatever they are (bytes
// the code page does not decode, blank lines, white space, comments, line breaks).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/ini_encoding.h"

namespace corvalin::datafiles {

struct IniLine {
  // kPassedOver: an entry with an empty name right behind another one of its section, which
  // the profile functions pass over; it goes with that entry when the entry is deleted, so
  // that it never comes to stand for an entry of its own.
  enum class Kind { kNothing, kHeader, kEntry, kPassedOver };
  std::string bytes;      // as in the file, without the line break
  std::string lineBreak;  // "\r\n", "\r", "\n", or none at the end of the file
  Kind kind = Kind::kNothing;
  std::u16string name;                  // a header's or an entry's, white space around it dropped
  std::optional<std::u16string> value;  // an entry's; none for a line without "="
};

class IniDocument {
 public:
  static IniDocument parse(std::string_view fileBytes);
  std::string bytes() const;
  IniEncoding encoding() const { return encoding_; }

  // The entries of the first section `section`, in file order; and the first of them named
  // `key`, or null. Names are compared case-insensitively after trimming white space.
  std::vector<const IniLine*> entriesOf(std::u16string_view section) const;
  const IniLine* find(std::u16string_view section, std::u16string_view key) const;

  // Sets the value, adding the entry or section where missing; false when nothing changed.
  bool set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  // The names of the first section `section`'s entries, in file order, as the profile
  // functions list them: entries without "=" and names starting with ";" are left out, and
  // an empty first name leaves none. Unlike a lookup, the name given is compared untrimmed;
  // "" names the entries before the first header.
  std::vector<std::u16string> keyNames(std::u16string_view section) const;

  // Deletes every entry `key` of every section `section` (names compared untrimmed, "" for
  // the entries before the first header); the number deleted.
  size_t removeEvery(std::u16string_view section, std::u16string_view key);

 private:
  // The lines of the sections named `section` (the entries before the first header form the
  // section ""): the index range [first, end) of each, the header excluded.
  struct Range {
    size_t first;
    size_t end;
  };
  std::vector<Range> sectionsNamed(std::u16string_view section) const;
  // The index behind the entry at `entry` and the lines that go with it.
  size_t entryEnd(size_t entry, size_t sectionEnd) const;
  IniLine entryLine(std::u16string_view key, std::u16string_view value) const;
  void insertLine(size_t at, IniLine line);

  std::string mark_;
  IniEncoding encoding_ = IniEncoding::kCodePage936;
  std::vector<IniLine> lines_;
};

bool isProfileSpace(char16_t c);
std::u16string_view trimProfileSpace(std::u16string_view text);
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace corvalin::datafiles
