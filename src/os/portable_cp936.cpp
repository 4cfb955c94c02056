#include "os/portable_cp936.h"

#include <cstdint>
#include <cstring>

#include "os/cp936_tables.h"

namespace corvalin::os::portable {

namespace {

// ASCII stands for itself in both directions: runs of it, the bulk of a JSON text, are copied a
// block at a time (the compiler makes each block a few vector instructions).
constexpr size_t kBlock = 16;

template <typename Unit>
bool asciiBlock(const Unit* text) {
  constexpr uint64_t kNotAscii = sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  uint64_t any = 0;
  for (size_t k = 0; k < kBlock * sizeof(Unit); k += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + k, sizeof word);
    any |= word;
  }
  return (any & kNotAscii) == 0;
}

// Through a copy of the block: the text could otherwise overlap what is written, and the compiler
// would copy a unit at a time (the text-form parse of an ASCII document was 7 % slower so).
template <typename From, typename To>
void copyAsciiBlock(const From* from, To* to) {
  From block[kBlock];
  std::memcpy(block, from, sizeof block);
  for (size_t k = 0; k < kBlock; ++k) to[k] = static_cast<To>(block[k]);
}

}  // namespace

size_t decodeCp936(std::string_view bytes, char16_t* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = in + bytes.size();
  char16_t* const start = out;
  while (in != end) {
    while (end - in >= static_cast<std::ptrdiff_t>(kBlock) && asciiBlock(in)) {
      copyAsciiBlock(in, out);
      in += kBlock;
      out += kBlock;
    }
    // A block with other bytes in it, a character at a time (the block test again after each
    // character took a fourth of the decoding of twitter.json's text).
    const unsigned char* const blockEnd = end - in > static_cast<std::ptrdiff_t>(kBlock) ? in + kBlock : end;
    while (in < blockEnd) {
      const unsigned byte = *in++;
      if (byte < cp936::kFirstLead || byte > cp936::kLastLead) {
        *out++ = cp936::kByteUnits[byte];
      } else if (in != end && *in != 0) {
        *out++ = cp936::kPairUnits[byte - cp936::kFirstLead][*in++];
      } else {
        *out++ = cp936::kDefaultUnit;
      }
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
      copyAsciiBlock(wide.data() + i, out);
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
