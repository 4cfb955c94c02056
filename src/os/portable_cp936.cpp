#include "os/portable_cp936.h"

#include <cstdint>
#include <cstring>

#include "os/cp936_tables.h"

namespace corvalin::os::portable {

namespace {

// ASCII stands for itself in both directions: runs of it, the bulk of a JSON text, are copied a
// block at a time (the compiler makes each block a few vector instructions).
constexpr size_t kBlock = 16;

bool asciiBlock(const unsigned char* bytes) {
  uint64_t words[2];
  std::memcpy(words, bytes, sizeof words);
  return ((words[0] | words[1]) & 0x8080808080808080u) == 0;
}

bool asciiBlock(const char16_t* units) {
  char16_t any = 0;
  for (size_t k = 0; k < kBlock; ++k) any |= units[k];
  return any < 0x80;
}

}  // namespace

size_t decodeCp936(std::string_view bytes, char16_t* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  char16_t* const start = out;
  size_t i = 0;
  while (i < size) {
    while (size - i >= kBlock && asciiBlock(in + i)) {
      for (size_t k = 0; k < kBlock; ++k) out[k] = in[i + k];
      i += kBlock;
      out += kBlock;
    }
    if (i == size) break;
    const unsigned byte = in[i++];
    if (byte < cp936::kFirstLead || byte > cp936::kLastLead) {
      *out++ = cp936::kByteUnits[byte];
    } else if (i < size && in[i] != 0) {
      *out++ = cp936::kPairUnits[byte - cp936::kFirstLead][in[i++]];
    } else {
      *out++ = cp936::kDefaultUnit;
    }
  }
  return static_cast<size_t>(out - start);
}

size_t encodedCp936Size(std::u16string_view wide) noexcept {
  size_t size = wide.size();
  size_t i = 0;
  while (i < wide.size()) {
    while (wide.size() - i >= kBlock && asciiBlock(wide.data() + i)) i += kBlock;
    if (i == wide.size()) break;
    size += cp936::kUnitCodes[wide[i++]] > 0xFF;
  }
  return size;
}

void encodeCp936(std::u16string_view wide, char* out) noexcept {
  size_t i = 0;
  while (i < wide.size()) {
    while (wide.size() - i >= kBlock && asciiBlock(wide.data() + i)) {
      for (size_t k = 0; k < kBlock; ++k) out[k] = static_cast<char>(wide[i + k]);
      i += kBlock;
      out += kBlock;
    }
    if (i == wide.size()) break;
    const uint16_t code = cp936::kUnitCodes[wide[i++]];
    if (code > 0xFF) *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code);
  }
}

}  // namespace corvalin::os::portable
