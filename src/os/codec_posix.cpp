#include "os/codec.h"
#include "os/portable_cp936.h"

namespace corvalin::os {

std::u16string toWide(std::string_view cp936) {
  std::u16string wide(cp936.size(), u'\0');
  wide.resize(portable::decodeCp936(cp936, wide.data()));
  return wide;
}

size_t toWide(std::string_view cp936, char16_t* out) noexcept { return portable::decodeCp936(cp936, out); }

size_t toWideUpToNul(std::string_view cp936, char16_t* out) noexcept {
  return portable::decodeCp936UpToNul(cp936, out).units;
}

std::string fromWide(std::u16string_view wide) {
  std::string cp936(portable::encodedCp936Size(wide), '\0');
  portable::encodeCp936(wide, cp936.data());
  return cp936;
}

}  // namespace corvalin::os
