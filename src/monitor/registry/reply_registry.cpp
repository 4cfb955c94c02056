#include "monitor/registry/reply_registry.h"

#include "monitor/registry/section_key_list.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

constexpr char kHeader[] = "[msgid]\r\n";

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

std::string registryPath(const datafiles::DataFolder& folder) { return folder.pathOf(datafiles::kRegistryFile); }

// True when the file holds a NUL byte and the key count, which reads only the bytes before
// it, does not reach `number`.
bool hiddenByNul(const std::string& path, int number) {
  const std::optional<std::string> bytes = os::readFileBytes(path);
  return bytes && bytes->find('\0') != std::string::npos &&
         static_cast<int>(SectionKeyListOfText(*bytes, datafiles::kRegistrySection).size()) < number;
}

}  // namespace

ReplyRegistry::Known ReplyRegistry::inspect(const std::string& path) {
  Known now;
  now.stamp = os::fileStamp(path);
  if (!now.stamp) {
    now.appendable = true;
    return now;
  }
  if (remembered_ && remembered_->stamp == now.stamp) return *remembered_;
  const std::optional<std::string> bytes = os::readFileBytes(path);
  if (!bytes) return now;
  now.count = static_cast<int>(SectionKeyListOfText(*bytes, datafiles::kRegistrySection).size());
  now.appendable = onlyRegistryLines(*bytes, now.count);
  return now;
}

int ReplyRegistry::add(const datafiles::DataFolder& folder, std::string_view value) {
  std::lock_guard lock(mutex_);
  const std::string path = registryPath(folder);
  const Known known = inspect(path);
  const int number = known.count + 1;
  const std::string key = std::to_string(number);
  if (known.appendable && plainValue(value)) {
    const std::string line = (known.stamp ? "" : kHeader) + key + "=" + std::string(value) + "\r\n";
    if (os::appendFileBytes(path, line)) {
      remembered_ = Known{os::fileStamp(path), number, true};
      return number;
    }
  }
  remembered_.reset();
  folder.write(datafiles::kRegistryFile, datafiles::kRegistrySection, key, value);
  if (hiddenByNul(path, number)) {
    // The key count stops at a NUL byte, which no write of ours puts there: it would never
    // see the new entry, so the next forward would get the same number and overwrite it. The
    // damaged registry starts afresh, as after 删除所有ID.
    folder.remove(datafiles::kRegistryFile);
    folder.write(datafiles::kRegistryFile, datafiles::kRegistrySection, "1", value);
    return 1;
  }
  return number;
}

int ReplyRegistry::count(const datafiles::DataFolder& folder) {
  std::lock_guard lock(mutex_);
  const Known known = inspect(registryPath(folder));
  if (known.appendable) remembered_ = known;
  return known.count;
}

std::vector<std::string> ReplyRegistry::entry(const datafiles::DataFolder& folder, std::string_view idText) {
  std::lock_guard lock(mutex_);
  return SplitText(folder.read(datafiles::kRegistryFile, datafiles::kRegistrySection, idText), ":");
}

void ReplyRegistry::clear(const datafiles::DataFolder& folder) {
  std::lock_guard lock(mutex_);
  folder.remove(datafiles::kRegistryFile);
  remembered_.reset();
}

}  // namespace corvalin::monitor
