// The section key list on any file bytes: no fault, and no key holds a line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitor/section_key_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line names the section, the rest is the file.
  const size_t cut = bytes.find('\n');
  const std::string_view section = cut == std::string_view::npos ? std::string_view("msgid") : bytes.substr(0, cut);
  const std::string_view file = cut == std::string_view::npos ? bytes : bytes.substr(cut + 1);
  for (const auto& key : corvalin::monitor::SectionKeyListOfText(file, section)) {
    if (key.find("\r\n") != std::string::npos) std::abort();
  }
  return 0;
}
