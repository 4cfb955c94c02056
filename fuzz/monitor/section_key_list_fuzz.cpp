// The raw-text key list on arbitrary file bytes, and against the INI writer: a section that
// the data folder wrote entry by entry lists exactly its keys in order, whatever the values hold
// apart from the one character the raw reading cannot tell from structure ("=").
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "monitor/registry/section_key_list.h"
#include "os/platform.h"
#include "support/fuzz_check.h"
#include "support/fuzz_file.h"

namespace {

using corvalin::monitor::SectionKeyList;
using corvalin::monitor::SectionKeyListOfText;

void listArbitraryBytes(FuzzedDataProvider& input) {
  const std::string section = input.ConsumeBool() ? std::string("msgid") : input.ConsumeRandomLengthString(12);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::vector<std::string> keys = SectionKeyListOfText(bytes, section);
  FUZZ_CHECK(SectionKeyList(corvalin::os::systemFileSystem(), corvalin::fuzzing::scratchFile("keys.ini", bytes),
                            section) == keys);

  const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\0'));
  // Each key ends at an "=", and a "|" inside a key name splits it once more.
  const auto count = [&](char c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); };
  FUZZ_CHECK(keys.size() <= count('=') + count('|'));
  // A key may hold "|" as the second byte of a double-byte character, never a line break.
  for (const auto& key : keys) FUZZ_CHECK(key.find("\r\n") == std::string::npos);
}

void listWrittenEntries(FuzzedDataProvider& input) {
  const std::string path = corvalin::fuzzing::scratchFolder() + "written.ini";
  corvalin::os::systemFileSystem().remove(path);
  corvalin::datafiles::PortableIniStore store(corvalin::os::systemFileSystem());
  const corvalin::datafiles::DataFolder folder(corvalin::fuzzing::scratchFolder(), store,
                                               corvalin::os::systemFileSystem());
  std::vector<std::string> expected;
  while (input.remaining_bytes() > 0 && expected.size() < 64) {
    std::string value = input.ConsumeRandomLengthString(256);
    std::erase_if(value, [](char c) { return c == '=' || c == '\0'; });
    expected.push_back(std::to_string(expected.size() + 1));
    FUZZ_CHECK(folder.write("written.ini", "msgid", expected.back(), value));
  }
  FUZZ_CHECK(SectionKeyList(corvalin::os::systemFileSystem(), path, "msgid") == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool())
    listArbitraryBytes(input);
  else
    listWrittenEntries(input);
  return 0;
}
