#include "monitor/registry/reply_registry.h"

#include "monitor/registry/entry_encoding.h"
#include "monitor/registry/section_key_list.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

constexpr char kHeader[] = "[msgid]\r\n";

// The first encoded entry's number as a profile write appends it to a file without its section.
std::string encodedFromLines(const std::string& number) {
  const datafiles::IniKey& key = datafiles::kEncodedFromKey;
  return std::string("[") + key.section + "]\r\n" + key.key + "=" + number + "\r\n";
}

// A value that the profile functions would write unchanged and that the key list counts as
// one entry: no line break, no "=" or "[", no white space at either end.
bool plainValue(std::string_view value) {
  if (value.empty()) return true;
  if (static_cast<unsigned char>(value.front()) <= 32 || static_cast<unsigned char>(value.back()) <= 32) return false;
  return value.find_first_of(std::string_view("\r\n=[\0", 5)) == std::string_view::npos;
}

// True when the text is "[msgid]\r\n" followed by the lines "k=value\r\n" for k = 1 … count,
// each value plain: a file the registry wrote, to which appending is what a profile write does.
bool onlyRegistryLines(std::string_view text, int count) {
  if (!text.starts_with(kHeader)) return false;
  text.remove_prefix(sizeof kHeader - 1);
  for (int key = 1; key <= count; ++key) {
    const std::string prefix = std::to_string(key) + "=";
    const size_t end = text.find("\r\n");
    if (!text.starts_with(prefix) || end == std::string_view::npos) return false;
    if (!plainValue(text.substr(prefix.size(), end - prefix.size()))) return false;
    text.remove_prefix(end + 2);
  }
  return text.empty();
}

// True when the file holds a NUL byte and the key count, which reads only the bytes before
// it, does not reach `number`.
bool hiddenByNul(const datafiles::DataFolder& folder, int number) {
  const std::optional<std::string> bytes = folder.bytes(datafiles::kRegistryFile);
  return bytes && bytes->find('\0') != std::string::npos &&
         static_cast<int>(SectionKeyListOfText(*bytes, datafiles::kRegistrySection).size()) < number;
}

// The number of the first encoded entry, or none (a file of plain or earlier entries only).
std::optional<int> encodedFrom(const datafiles::DataFolder& folder) {
  const int number = TextToInt(folder.read(datafiles::kEncodedFromKey));
  return number >= 1 ? std::optional<int>(number) : std::nullopt;
}

// An entry whose stored form is not its parts joined by ":" as they came.
bool storedEncoded(std::string_view value) { return value.find('%') != std::string_view::npos; }

}  // namespace

bool ReplyRegistry::markEncodedFrom(const datafiles::DataFolder& folder, int number) {
  return encodedFrom(folder) || folder.write(datafiles::kEncodedFromKey, std::to_string(number));
}

ReplyRegistry::Known ReplyRegistry::inspect(const datafiles::DataFolder& folder) {
  Known now;
  now.stamp = folder.stamp(datafiles::kRegistryFile);
  if (!now.stamp) {
    now.appendable = true;
    return now;
  }
  if (remembered_ && remembered_->stamp == now.stamp) return *remembered_;
  const std::optional<std::string> bytes = folder.bytes(datafiles::kRegistryFile);
  if (!bytes) {
    now.readable = false;
    return now;
  }
  now.count = static_cast<int>(SectionKeyListOfText(*bytes, datafiles::kRegistrySection).size());
  now.appendable = onlyRegistryLines(*bytes, now.count);
  return now;
}

ReplyRegistry::Appended ReplyRegistry::appendAll(const datafiles::DataFolder& folder,
                                                 const std::vector<std::string>& values) {
  const auto appendTo = [&](const Known& known) {
    if (!known.readable || !known.appendable) return os::AppendResult{};
    std::string lines = known.stamp ? "" : kHeader;
    for (size_t i = 0; i < values.size(); ++i) {
      // An encoded entry brings the first encoded entry's number along, in a section of its
      // own (a file of the registry's lines names none yet): no entry can follow it there.
      if (!plainValue(values[i]) || (i > 0 && storedEncoded(values[i - 1]))) return os::AppendResult{};
      const std::string key = std::to_string(known.count + 1 + static_cast<int>(i));
      lines += key + "=" + values[i] + "\r\n";
      if (storedEncoded(values[i])) lines += encodedFromLines(key);
    }
    return folder.appendLines(datafiles::kRegistryFile, known.stamp, lines);
  };
  // The file as the registry left it: the append makes sure on its own handle that nobody has
  // changed it since, so a forward takes no stamp before it, and tells the stamp it leaves.
  const bool looked = !remembered_ || !remembered_->appendable;
  Appended done{os::AppendOutcome::kFailed, looked ? inspect(folder) : *remembered_};
  os::AppendResult appended = appendTo(done.known);
  if (appended.outcome == os::AppendOutcome::kChanged || (appended.outcome == os::AppendOutcome::kFailed && !looked)) {
    // Out of date, or not held against the file: the file as it is now.
    done.known = inspect(folder);
    appended = appendTo(done.known);
  }
  done.outcome = appended.outcome;
  if (appended.outcome == os::AppendOutcome::kAppended && appended.stamp) {
    const bool marked = storedEncoded(values.back());
    remembered_ = Known{appended.stamp, done.known.count + static_cast<int>(values.size()), !marked};
  } else {
    remembered_.reset();
  }
  return done;
}

std::optional<int> ReplyRegistry::writeEntry(const datafiles::DataFolder& folder, const Appended& notAppended,
                                             const std::string& value) {
  // A file that changed again since the look, or whose stamp says otherwise than its opening,
  // has an unknown count; and counting an unreadable file as empty would write over its first
  // entry.
  if (notAppended.outcome == os::AppendOutcome::kChanged || !notAppended.known.readable) return std::nullopt;
  const int number = notAppended.known.count + 1;
  const bool encoded = storedEncoded(value);
  // The number goes in before the entry: an entry that could be read as it stands would be
  // misread.
  if (encoded && !markEncodedFrom(folder, number)) return std::nullopt;
  if (!folder.write(datafiles::kRegistryFile, datafiles::kRegistrySection, std::to_string(number), value))
    return std::nullopt;
  if (hiddenByNul(folder, number)) {
    // The key count stops at a NUL byte, which no write of ours puts there: it would never
    // see the new entry, so the next forward would get the same number and overwrite it. The
    // damaged registry starts afresh, as after 删除所有ID.
    const bool fresh = folder.remove(datafiles::kRegistryFile) && (!encoded || markEncodedFrom(folder, 1)) &&
                       folder.write(datafiles::kRegistryFile, datafiles::kRegistrySection, "1", value);
    return fresh ? std::optional<int>(1) : std::nullopt;
  }
  return number;
}

std::vector<std::optional<int>> ReplyRegistry::addAll(const datafiles::DataFolder& folder,
                                                      const std::vector<std::vector<std::string>>& entries) {
  std::vector<std::string> values;
  values.reserve(entries.size());
  for (const std::vector<std::string>& parts : entries) values.push_back(encodeEntry(parts));
  os::MutexLock lock(mutex_);
  std::vector<std::optional<int>> numbers;
  numbers.reserve(values.size());
  const Appended all = appendAll(folder, values);
  if (all.outcome == os::AppendOutcome::kAppended) {
    for (size_t i = 0; i < values.size(); ++i) numbers.push_back(all.known.count + 1 + static_cast<int>(i));
    return numbers;
  }
  if (values.size() == 1) return {writeEntry(folder, all, values.front())};
  // Each on its own, in order, as far as it goes.
  for (const std::string& value : values) {
    const Appended one = appendAll(folder, {value});
    numbers.push_back(one.outcome == os::AppendOutcome::kAppended ? std::optional<int>(one.known.count + 1)
                                                                  : writeEntry(folder, one, value));
  }
  return numbers;
}

std::optional<int> ReplyRegistry::add(const datafiles::DataFolder& folder, const std::vector<std::string>& parts) {
  return addAll(folder, {parts}).front();
}

int ReplyRegistry::count(const datafiles::DataFolder& folder) {
  os::MutexLock lock(mutex_);
  const Known known = inspect(folder);
  if (known.appendable) remembered_ = known;
  return known.count;
}

std::vector<std::string> ReplyRegistry::entry(const datafiles::DataFolder& folder, std::string_view idText) {
  os::MutexLock lock(mutex_);
  const std::string stored = folder.read(datafiles::kRegistryFile, datafiles::kRegistrySection, idText);
  const std::optional<int> from = encodedFrom(folder);
  if (from && TextToInt(idText) >= *from) return decodeEntry(stored);
  // As the releases before the encoding read it.
  return SplitText(stored, ":");
}

bool ReplyRegistry::clear(const datafiles::DataFolder& folder) {
  os::MutexLock lock(mutex_);
  remembered_.reset();
  return folder.remove(datafiles::kRegistryFile);
}

}  // namespace corvalin::monitor
