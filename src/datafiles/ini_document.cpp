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

// What the profile functions make of one line's text: nothing, a header, or an entry.
void classify(IniLine& line, std::u16string_view text) {
  text = trimProfileSpace(text);
  if (text.empty()) return;
  if (text.front() == u'[') {
    const size_t close = text.rfind(u']');
    if (close != std::u16string_view::npos) {
      line.kind = IniLine::Kind::kHeader;
      line.name = std::u16string(trimProfileSpace(text.substr(1, close - 1)));
      return;
    }
  }
  line.kind = IniLine::Kind::kEntry;
  const size_t eq = text.find(u'=');
  if (eq == std::u16string_view::npos) {
    line.name = std::u16string(text);
    return;
  }
  std::u16string_view name = text.substr(0, eq);
  while (!name.empty() && isProfileSpace(name.back())) name.remove_suffix(1);
  line.name = std::u16string(name);
  line.value = std::u16string(skipLeadingSpace(text.substr(eq + 1)));
}

bool isEntry(const IniLine& line) { return line.kind == IniLine::Kind::kEntry; }

}  // namespace

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

IniDocument IniDocument::parse(std::string_view fileBytes) {
  IniDocument doc;
  doc.encoding_ = encodingOf(fileBytes);
  doc.mark_ = std::string(fileBytes.substr(0, markBytes(doc.encoding_)));
  std::string_view rest = fileBytes.substr(doc.mark_.size());
  // Whether the section's entries so far end with one whose name is empty.
  bool afterEmptyName = false;
  while (!rest.empty()) {
    const LineExtent extent = lineAt(rest, doc.encoding_);
    IniLine line;
    line.bytes = std::string(rest.substr(0, extent.content));
    line.lineBreak = std::string(rest.substr(extent.content, extent.lineBreak));
    rest.remove_prefix(extent.content + extent.lineBreak);
    classify(line, decodeIniText(line.bytes, doc.encoding_));
    if (line.kind == IniLine::Kind::kHeader) {
      afterEmptyName = false;
    } else if (isEntry(line)) {
      if (line.name.empty() && afterEmptyName) line.kind = IniLine::Kind::kPassedOver;
      afterEmptyName = line.name.empty();
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::string IniDocument::bytes() const {
  std::string out = mark_;
  for (const IniLine& line : lines_) out.append(line.bytes).append(line.lineBreak);
  return out;
}

std::vector<IniDocument::Range> IniDocument::sectionsNamed(std::u16string_view section) const {
  std::vector<Range> ranges;
  if (section.empty()) ranges.push_back({0, lines_.size()});
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != IniLine::Kind::kHeader) continue;
    if (!ranges.empty() && ranges.back().end == lines_.size()) ranges.back().end = i;
    if (equalsIgnoringCase(lines_[i].name, section)) ranges.push_back({i + 1, lines_.size()});
  }
  return ranges;
}

std::vector<const IniLine*> IniDocument::entriesOf(std::u16string_view section) const {
  const std::vector<Range> sections = sectionsNamed(trimProfileSpace(section));
  std::vector<const IniLine*> entries;
  if (sections.empty()) return entries;
  for (size_t i = sections.front().first; i < sections.front().end; ++i)
    if (isEntry(lines_[i])) entries.push_back(&lines_[i]);
  return entries;
}

const IniLine* IniDocument::find(std::u16string_view section, std::u16string_view key) const {
  key = trimProfileSpace(key);
  for (const IniLine* entry : entriesOf(section))
    if (equalsIgnoringCase(entry->name, key)) return entry;
  return nullptr;
}

IniLine IniDocument::entryLine(std::u16string_view key, std::u16string_view value) const {
  IniLine line;
  line.kind = IniLine::Kind::kEntry;
  line.name = std::u16string(trimProfileSpace(key));
  line.value = std::u16string(value);
  line.bytes = encodeIniText(key, encoding_) + "=" + encodeIniText(value, encoding_);
  line.lineBreak = "\r\n";
  return line;
}

void IniDocument::insertLine(size_t at, IniLine line) {
  // A file's last line may have no line break; one that is no longer last needs one.
  if (at > 0 && lines_[at - 1].lineBreak.empty()) lines_[at - 1].lineBreak = "\r\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniDocument::set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  // Names of new entries keep their trailing white space, as the profile functions do.
  section = skipLeadingSpace(section);
  key = skipLeadingSpace(key);
  value = skipLeadingSpace(value);
  const std::vector<Range> sections = sectionsNamed(trimProfileSpace(section));
  if (sections.empty()) {
    IniLine header;
    header.kind = IniLine::Kind::kHeader;
    header.name = std::u16string(trimProfileSpace(section));
    header.bytes = "[" + encodeIniText(section, encoding_) + "]";
    header.lineBreak = "\r\n";
    insertLine(lines_.size(), std::move(header));
    insertLine(lines_.size(), entryLine(key, value));
    return true;
  }
  const Range& first = sections.front();
  const std::u16string_view keyName = trimProfileSpace(key);
  for (size_t i = first.first; i < first.end; ++i) {
    IniLine& line = lines_[i];
    if (!isEntry(line) || !equalsIgnoringCase(line.name, keyName)) continue;
    if (line.value && *line.value == value) return false;
    // The entry's line is written anew, as the profile functions write it; its line break stays.
    IniLine rewritten = entryLine(line.name, value);
    rewritten.lineBreak = line.lineBreak;
    line = std::move(rewritten);
    return true;
  }
  // A new entry follows the section's last line with content; blank lines after it stay after it.
  size_t at = first.first;
  for (size_t i = first.first; i < first.end; ++i)
    if (lines_[i].kind != IniLine::Kind::kNothing) at = i + 1;
  insertLine(at, entryLine(key, value));
  return true;
}

std::vector<std::u16string> IniDocument::keyNames(std::u16string_view section) const {
  const std::vector<Range> sections = sectionsNamed(section);
  if (sections.empty()) return {};
  std::vector<std::u16string> names;
  for (size_t i = sections.front().first; i < sections.front().end; ++i) {
    const IniLine& line = lines_[i];
    if (isEntry(line) && line.value && (line.name.empty() || line.name.front() != u';')) names.push_back(line.name);
  }
  // The names come as one text, each ended by a NUL: an empty first name ends it at once.
  if (!names.empty() && names.front().empty()) names.clear();
  return names;
}

size_t IniDocument::entryEnd(size_t entry, size_t sectionEnd) const {
  size_t end = entry + 1;
  for (size_t i = end; i < sectionEnd && !isEntry(lines_[i]); ++i)
    if (lines_[i].kind == IniLine::Kind::kPassedOver) end = i + 1;
  return end;
}

size_t IniDocument::removeEvery(std::u16string_view section, std::u16string_view key) {
  std::vector<bool> doomed(lines_.size(), false);
  size_t removed = 0;
  for (const Range& range : sectionsNamed(section)) {
    for (size_t i = range.first; i < range.end; ++i) {
      if (!isEntry(lines_[i]) || !equalsIgnoringCase(lines_[i].name, key)) continue;
      ++removed;
      const size_t end = entryEnd(i, range.end);
      std::fill(doomed.begin() + static_cast<std::ptrdiff_t>(i), doomed.begin() + static_cast<std::ptrdiff_t>(end),
                true);
      i = end - 1;
    }
  }
  if (removed == 0) return 0;
  std::vector<IniLine> kept;
  kept.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!doomed[i]) kept.push_back(std::move(lines_[i]));
  lines_ = std::move(kept);
  return removed;
}

}  // namespace corvalin::datafiles
