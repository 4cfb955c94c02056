// The portable store on random files: one write or deletion through the data folder changes
// the line of its key and leaves every other line of the file byte for byte, whatever bytes
// the lines hold; the key then reads as written, and writing it again changes nothing.
//
// The file is the input's lines, with the target's own section "[~s~]" standing among them:
// no other line holds a "~", so no other line names that section or the key "~k~".
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "os/platform.h"
#include "support/fuzz_check.h"
#include "support/fuzz_file.h"

namespace {

using corvalin::datafiles::kReadBufferBytes;

constexpr char kSection[] = "~s~";
constexpr char kKey[] = "~k~";
constexpr char kHeader[] = "[~s~]\r\n";
constexpr char kEntry[] = "~k~=old\r\n";
constexpr const char* kLineBreaks[] = {"\r\n", "\n", "\r"};

enum class Operation { kReplace, kAdd, kAddSection, kRemove, kRemoveEvery, kMaxValue = kRemoveEvery };

// A value the reader must hand back byte for byte: printable ASCII without enclosing quotes.
bool isPlain(const std::string& value) {
  if (value.empty() || value.size() >= kReadBufferBytes) return false;
  for (unsigned char c : value)
    if (c < 0x21 || c > 0x7E) return false;
  const char first = value.front();
  return !(value.size() >= 2 && (first == '"' || first == '\'') && value.back() == first);
}

bool endsWithLineBreak(const std::string& text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// One line ended by CR LF, the only line break in it (values are written on one line).
bool isOneLine(const std::string& text) {
  return text.size() >= 2 && text.ends_with("\r\n") && text.find_first_of("\r\n") == text.size() - 2;
}

// True when `after` is `before` with one line inserted: at the start of one of its lines, or
// behind a last line that then gained its line break.
bool oneLineInserted(const std::string& before, const std::string& after) {
  if (after.size() <= before.size()) return false;
  if (after.starts_with(before + "\r\n") && isOneLine(after.substr(before.size() + 2))) return true;
  const size_t n = before.size(), added = after.size() - n;
  const size_t prefix = std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin();
  size_t suffix = 0;
  while (suffix < n && before[n - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  for (size_t at = n - suffix; at <= prefix; ++at)
    if ((at == 0 || endsWithLineBreak(before.substr(0, at))) && isOneLine(after.substr(at, added))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto operation = input.ConsumeEnum<Operation>();
  const std::string value = input.ConsumeRandomLengthString(3 * kReadBufferBytes);
  std::vector<std::string> lines;
  while (input.remaining_bytes() > 0 && lines.size() < 64) {
    std::string line = input.ConsumeRandomLengthString(200);
    std::replace(line.begin(), line.end(), '~', '-');
    lines.push_back(line + kLineBreaks[input.ConsumeIntegralInRange<size_t>(0, 2)]);
  }
  const size_t at = lines.empty() ? 0 : input.ConsumeIntegralInRange<size_t>(0, lines.size());

  // Before the target's lines: the random ones up to `at`, ended so that the header starts a
  // line (a lead byte at the end takes a CR into its character, never the LF behind it).
  std::string head;
  for (size_t i = 0; i < at; ++i) head += lines[i];
  if (!head.empty()) head += "\r\n";
  std::string tail;
  for (size_t i = at; i < lines.size(); ++i) tail += lines[i];
  const bool withEntry = operation != Operation::kAdd && operation != Operation::kAddSection;
  const std::string ours = operation == Operation::kAddSection ? "" : kHeader + std::string(withEntry ? kEntry : "");
  // Deleting every entry of a name, the store's own way: a second entry of it.
  const std::string again = operation == Operation::kRemoveEvery ? kEntry : "";
  const std::string original = head + ours + again + tail;

  const std::string path = corvalin::fuzzing::scratchFile("store.ini", original);
  corvalin::datafiles::PortableIniStore store(corvalin::os::systemFileSystem());
  const corvalin::datafiles::DataFolder folder(corvalin::fuzzing::scratchFolder(), store,
                                               corvalin::os::systemFileSystem());
  const auto read = [&] { return corvalin::os::systemFileSystem().read(path).value(); };
  // A key reads as its value whatever the default; a missing one as the default.
  const auto present = [&] { return store.read(path, kSection, kKey, "a") == store.read(path, kSection, kKey, "b"); };

  switch (operation) {
    case Operation::kReplace:
    case Operation::kAdd:
    case Operation::kAddSection: {
      FUZZ_CHECK(folder.write("store.ini", kSection, kKey, value));
      const std::string after = read();
      if (operation == Operation::kReplace) {
        // The entry's line, and nothing around it.
        const size_t start = head.size() + std::string(kHeader).size();
        const size_t end = start + std::string(kEntry).size();
        FUZZ_CHECK(after.size() >= original.size() - end + start);
        FUZZ_CHECK(after.compare(0, start, original, 0, start) == 0);
        const size_t rest = original.size() - end;
        FUZZ_CHECK(after.compare(after.size() - rest, rest, original, end, rest) == 0);
        FUZZ_CHECK(isOneLine(after.substr(start, after.size() - rest - start)));
      } else if (operation == Operation::kAdd) {
        FUZZ_CHECK(oneLineInserted(original, after));
      } else {
        // A new section at the end of the file, behind a line break of its own where the last
        // line had none.
        FUZZ_CHECK(after.starts_with(original));
        std::string added = after.substr(original.size());
        if (added.starts_with("\r\n")) added.erase(0, 2);
        FUZZ_CHECK(added.starts_with(kHeader));
        FUZZ_CHECK(isOneLine(added.substr(std::string(kHeader).size())));
      }
      FUZZ_CHECK(present());
      if (isPlain(value)) FUZZ_CHECK(store.read(path, kSection, kKey) == value);
      // Writing the same value again changes nothing.
      FUZZ_CHECK(folder.write("store.ini", kSection, kKey, value));
      FUZZ_CHECK(read() == after);
      break;
    }
    case Operation::kRemove:
      FUZZ_CHECK(folder.removeEvery("store.ini", kSection, kKey));
      FUZZ_CHECK(read() == head + kHeader + tail);
      FUZZ_CHECK(!present());
      break;
    case Operation::kRemoveEvery:
      FUZZ_CHECK(store.removeEvery(path, kSection, kKey));
      FUZZ_CHECK(read() == head + kHeader + tail);
      FUZZ_CHECK(!present());
      break;
  }
  return 0;
}
