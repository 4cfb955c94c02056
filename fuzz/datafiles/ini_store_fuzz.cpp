// The plugin's INI access on arbitrary file bytes: reads never fail, and a write of any value
// through the data folder changes only its own key, reads back as written when the value is
// plain, and is stable.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "datafiles/data_files.h"
#include "os/platform.h"
#include "support/fuzz_check.h"
#include "support/fuzz_file.h"

namespace {

using corvalin::datafiles::kReadBufferBytes;

struct Key {
  const char* section;
  const char* key;
};

// Written keys model the plugin's own sections; probes are other keys of the same file.
constexpr Key kWritten[] = {{"msgid", "1"}, {"msgid", "2"}, {"msg", "from"}, {"state", "kind"}};
constexpr Key kProbes[] = {{"probe", "q"}, {"msgid", "3"}, {"msg", "to"}, {"other", "1"}};

// A value the reader must hand back byte for byte: printable ASCII without enclosing quotes.
bool isPlain(const std::string& value) {
  if (value.empty() || value.size() >= kReadBufferBytes) return false;
  for (unsigned char c : value)
    if (c < 0x21 || c > 0x7E) return false;
  const char first = value.front();
  return !(value.size() >= 2 && (first == '"' || first == '\'') && value.back() == first);
}

bool startsWithMark(std::string_view bytes) { return bytes.starts_with("\xEF\xBB\xBF"); }

bool isBlank(unsigned char c) { return c <= 0x20; }

// True when a line is a header with an empty name, such as "[]" or "[ ] x]".
bool hasEmptySectionHeader(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != '[') continue;
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) continue;
    std::string_view name = line.substr(1, close - 1);
    while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
    if (name.empty()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const Key& target = kWritten[input.ConsumeIntegralInRange<size_t>(0, std::size(kWritten) - 1)];
  const std::string value = input.ConsumeRandomLengthString(3 * kReadBufferBytes);
  const std::string original = input.ConsumeRemainingBytesAsString();
  const std::string path = corvalin::fuzzing::scratchFile("store.ini", original);

  corvalin::datafiles::PortableIniStore store(corvalin::os::systemFileSystem());
  const corvalin::datafiles::DataFolder folder(corvalin::fuzzing::scratchFolder(), store,
                                               corvalin::os::systemFileSystem());
  std::string before[std::size(kProbes)];
  for (size_t i = 0; i < std::size(kProbes); ++i) {
    before[i] = store.read(path, kProbes[i].section, kProbes[i].key, "-");
    FUZZ_CHECK(before[i].size() < kReadBufferBytes);
  }
  FUZZ_CHECK(store.read(path, target.section, target.key).size() < kReadBufferBytes);

  FUZZ_CHECK(folder.write("store.ini", target.section, target.key, value));
  // Known and left alone: a code page 936 file whose first line, once the rewrite has dropped
  // the blank lines and white space before it, starts with the bytes of the UTF-8 mark is
  // read as UTF-8 afterwards, and its sections may read differently.
  const bool becameUtf8 = !startsWithMark(original) && startsWithMark(*corvalin::os::systemFileSystem().read(path));
  // Known and left alone: the rewrite drops a header with an empty name, as the profile
  // functions do, so the keys under it join the section before it.
  if (!becameUtf8 && !hasEmptySectionHeader(original)) {
    for (size_t i = 0; i < std::size(kProbes); ++i)
      FUZZ_CHECK(store.read(path, kProbes[i].section, kProbes[i].key, "-") == before[i]);
    if (isPlain(value)) FUZZ_CHECK(store.read(path, target.section, target.key) == value);
  }

  // Writing the same value again settles: the file stops changing (the second write may
  // still change it once, after the switch to UTF-8 above).
  FUZZ_CHECK(folder.write("store.ini", target.section, target.key, value));
  const auto settled = corvalin::os::systemFileSystem().read(path);
  FUZZ_CHECK(folder.write("store.ini", target.section, target.key, value));
  FUZZ_CHECK(corvalin::os::systemFileSystem().read(path) == settled);
  return 0;
}
