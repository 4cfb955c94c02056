#include <unordered_map>

#include "datafiles/ini_document.h"
#include "datafiles/ini_store.h"
#include "os/codec.h"

namespace corvalin::datafiles {

namespace {

std::string_view skipLeadingControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  return text;
}

// Trailing spaces of a default are dropped, but never its first character.
std::string_view trimDefault(std::string_view fallback) {
  while (fallback.size() > 1 && fallback.back() == ' ') fallback.remove_suffix(1);
  return fallback;
}

// The value as the read buffer receives it: at most kReadBufferBytes - 1 characters, and one
// pair of enclosing quotes dropped (the closing one only where the buffer reached it).
std::u16string copyEntry(std::u16string_view value, bool stripQuotes) {
  value = value.substr(0, value.find(u'\0'));
  const size_t room = kReadBufferBytes - 1;
  const bool quoted = stripQuotes && value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                      value.back() == value.front();
  if (quoted) value.remove_prefix(1);
  std::u16string out(value.substr(0, room));
  if (quoted && value.size() <= kReadBufferBytes && !out.empty()) out.pop_back();
  return out;
}

// The system's conversion into the read buffer stops before a character that does not fit.
std::string cutToReadBuffer(std::string text) {
  const size_t room = kReadBufferBytes - 1;
  if (text.size() <= room) return text;
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    if (i + width > room) break;
    i += width;
    end = i;
  }
  text.resize(end);
  return text;
}

std::string folderOf(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

// A file that is merely missing from its folder, unlike one that cannot be opened: no folder,
// or a file or a folder in the way. Of the things that exist, only a folder does not read as
// a file.
bool merelyMissing(os::FileSystem& files, const std::string& path) {
  const std::string folder = folderOf(path);
  return !files.exists(path) && files.exists(folder) && !files.read(folder);
}

// What a read hands back of an entry's value, or of the default where there is none.
std::string readResult(const std::optional<std::u16string>& value, const std::u16string& defaultText) {
  return cutToReadBuffer(os::fromWide(copyEntry(value ? *value : defaultText, true)));
}

// A name as the profile functions look it up: white space around it dropped, ASCII letters
// folded.
std::u16string lookupName(std::u16string_view name) {
  std::u16string folded(trimProfileSpace(name));
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return folded;
}

}  // namespace

std::string PortableIniStore::read(const std::string& path, std::string_view section, std::string_view key,
                                   std::string_view fallback) {
  os::MutexLock lock(mutex_);
  const std::string_view file = skipLeadingControls(path);
  section = skipLeadingControls(section);
  key = skipLeadingControls(key);
  if (file.empty() || section.empty() || key.empty()) return {};
  const std::u16string defaultText = os::toWide(trimDefault(fallback));

  const auto bytes = files_.read(path);
  if (!bytes) {
    // A file that is merely missing reads like an empty one; one that cannot be opened gives
    // the default untouched.
    return cutToReadBuffer(os::fromWide(copyEntry(defaultText, merelyMissing(files_, path))));
  }
  const IniDocument doc = IniDocument::parse(*bytes);
  const IniLine* entry = doc.find(os::toWide(section), os::toWide(key));
  return readResult(entry ? entry->value : std::nullopt, defaultText);
}

std::vector<std::string> PortableIniStore::readEach(const std::string& path, std::string_view section,
                                                    const std::vector<std::string>& keys) {
  os::MutexLock lock(mutex_);
  std::vector<std::string> values(keys.size());
  section = skipLeadingControls(section);
  if (skipLeadingControls(path).empty() || section.empty()) return values;
  const auto bytes = files_.read(path);
  if (!bytes) return values;
  // Each name's first entry, found through a table: the keys may be as many as the entries.
  std::unordered_map<std::u16string, std::optional<std::u16string>> firstValues;
  const IniDocument doc = IniDocument::parse(*bytes);
  for (const IniLine* entry : doc.entriesOf(os::toWide(section)))
    firstValues.emplace(lookupName(entry->name), entry->value);
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view key = skipLeadingControls(keys[i]);
    if (key.empty()) continue;
    const auto found = firstValues.find(lookupName(os::toWide(key)));
    values[i] = readResult(found == firstValues.end() ? std::nullopt : found->second, {});
  }
  return values;
}

bool PortableIniStore::write(const std::string& path, std::string_view section, std::string_view key,
                             std::string_view value) {
  os::MutexLock lock(mutex_);
  const auto bytes = files_.read(path);
  // A file that is there but cannot be read is left alone: writing the one key into an empty
  // document would wipe everything else it holds.
  if (!bytes && files_.exists(path)) return false;
  IniDocument doc = IniDocument::parse(bytes.value_or(""));
  if (!doc.set(os::toWide(section), os::toWide(key), os::toWide(value)) && bytes) return true;
  return files_.write(path, doc.bytes());
}

bool PortableIniStore::appendLines(const std::string& path, std::string_view lines) {
  os::MutexLock lock(mutex_);
  return files_.append(path, lines);
}

std::vector<std::string> PortableIniStore::keys(const std::string& path, std::string_view section) {
  os::MutexLock lock(mutex_);
  const auto bytes = files_.read(path);
  if (!bytes) return {};
  std::vector<std::string> names;
  for (const std::u16string& name : IniDocument::parse(*bytes).keyNames(os::toWide(section)))
    names.push_back(os::fromWide(name));
  return names;
}

bool PortableIniStore::removeEvery(const std::string& path, std::string_view section, std::string_view key) {
  os::MutexLock lock(mutex_);
  const auto bytes = files_.read(path);
  // Nothing to delete in a file that is merely missing; one that cannot be opened is a failure.
  if (!bytes) return merelyMissing(files_, path);
  IniDocument doc = IniDocument::parse(*bytes);
  if (doc.removeEvery(os::toWide(section), os::toWide(key)) == 0) return true;
  return files_.write(path, doc.bytes());
}

}  // namespace corvalin::datafiles
