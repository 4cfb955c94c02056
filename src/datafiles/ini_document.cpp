#include "datafiles/ini_document.h"

#include <algorithm>

namespace corvalin::datafiles {

// Tab to carriage return, space, and ^Z (the old end-of-file mark); no other character, not
// even the ideographic space.
bool isProfileSpace(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

std::u16string_view trimProfileSpace(std::u16string_view text) {
  while (!text.empty() && isProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// Names match regardless of the case of ASCII letters only: Greek, Cyrillic and full-width
// letters of different case are different names to the profile functions we hold to.
char16_t foldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string_view skipLeadingSpace(std::u16string_view text) {
  while (!text.empty() && isProfileSpace(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

IniDocument IniDocument::parse(std::u16string_view text) {
  IniDocument doc;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    std::u16string_view line = trimProfileSpace(text.substr(pos, end - pos));
    pos = end;
    while (pos < text.size() && (text[pos] == u'\n' || text[pos] == u'\r')) ++pos;
    if (line.empty()) continue;

    if (line.front() == u'[') {
      const size_t close = line.rfind(u']');
      if (close != std::u16string_view::npos) {
        doc.sections_.push_back(IniSection{std::u16string(trimProfileSpace(line.substr(1, close - 1))), {}});
        continue;
      }
    }
    IniEntry entry;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) {
      entry.name = std::u16string(line);
    } else {
      std::u16string_view name = line.substr(0, eq);
      while (!name.empty() && isProfileSpace(name.back())) name.remove_suffix(1);
      entry.name = std::u16string(name);
      entry.value = std::u16string(skipLeadingSpace(line.substr(eq + 1)));
    }
    auto& entries = doc.sections_.back().entries;
    // A line with an empty name right after another such line adds nothing.
    if (!entry.name.empty() || entries.empty() || !entries.back().name.empty()) entries.push_back(std::move(entry));
  }
  return doc;
}

std::u16string IniDocument::serialize() const {
  std::u16string out;
  // As the profile functions do, a section named "" is written without its "[]", so its
  // entries join the section before it.
  for (const auto& section : sections_) {
    if (!section.name.empty()) {
      out += u'[';
      out += section.name;
      out += u"]\r\n";
    }
    for (const auto& entry : section.entries) {
      out += entry.name;
      if (entry.value) {
        out += u'=';
        out += *entry.value;
      }
      out += u"\r\n";
    }
  }
  return out;
}

const IniEntry* IniDocument::find(std::u16string_view section, std::u16string_view key) const {
  section = trimProfileSpace(section);
  key = trimProfileSpace(key);
  for (const auto& s : sections_) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    for (const auto& e : s.entries)
      if (equalsIgnoringCase(e.name, key)) return &e;
    return nullptr;
  }
  return nullptr;
}

bool IniDocument::set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  // Names of new entries keep their trailing white space, as the profile functions do.
  section = skipLeadingSpace(section);
  key = skipLeadingSpace(key);
  value = skipLeadingSpace(value);
  const std::u16string_view sectionName = trimProfileSpace(section);
  const std::u16string_view keyName = trimProfileSpace(key);
  auto s = std::find_if(sections_.begin(), sections_.end(),
                        [&](const IniSection& x) { return equalsIgnoringCase(x.name, sectionName); });
  if (s == sections_.end()) {
    sections_.push_back(IniSection{std::u16string(section), {IniEntry{std::u16string(key), std::u16string(value)}}});
    return true;
  }
  auto e = std::find_if(s->entries.begin(), s->entries.end(),
                        [&](const IniEntry& x) { return equalsIgnoringCase(x.name, keyName); });
  if (e == s->entries.end()) {
    s->entries.push_back(IniEntry{std::u16string(key), std::u16string(value)});
    return true;
  }
  if (e->value && *e->value == value) return false;
  e->value = std::u16string(value);
  return true;
}

std::vector<std::u16string> IniDocument::keyNames(std::u16string_view section) const {
  for (const auto& s : sections_) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    std::vector<std::u16string> names;
    for (const auto& e : s.entries)
      if (e.value && (e.name.empty() || e.name.front() != u';')) names.push_back(e.name);
    // The names come as one text, each ended by a NUL: an empty first name ends it at once.
    if (!names.empty() && names.front().empty()) names.clear();
    return names;
  }
  return {};
}

bool IniDocument::remove(std::u16string_view section, std::u16string_view key) {
  // Unlike a lookup, a deletion goes on to the later sections of the same name.
  for (auto& s : sections_) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    const auto e = std::find_if(s.entries.begin(), s.entries.end(),
                                [&](const IniEntry& x) { return equalsIgnoringCase(x.name, key); });
    if (e == s.entries.end()) continue;
    s.entries.erase(e);
    return true;
  }
  return false;
}

}  // namespace corvalin::datafiles
