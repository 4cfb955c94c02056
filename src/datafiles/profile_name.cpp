#include "datafiles/profile_name.h"

namespace corvalin::datafiles {

namespace {

// The profile functions' white space (see isProfileSpace); no trail byte of a double-byte
// character is one of these.
bool isProfileSpaceByte(char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

}  // namespace

std::string profileNameKey(std::string_view name) {
  while (!name.empty() && isProfileSpaceByte(name.front())) name.remove_prefix(1);
  while (!name.empty() && isProfileSpaceByte(name.back())) name.remove_suffix(1);
  std::string key(name);
  for (size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c >= 0x81) {
      ++i;  // a trail byte may look like a letter
    } else if (c >= 'A' && c <= 'Z') {
      key[i] = static_cast<char>(c + 32);
    }
  }
  return key;
}

}  // namespace corvalin::datafiles
