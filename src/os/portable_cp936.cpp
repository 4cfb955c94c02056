#include "os/portable_cp936.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "os/cp936_tables.h"
#include "os/unit_vectors.h"

namespace corvalin::os::portable {

namespace {

// ASCII stands for itself in both directions: runs of it, the bulk of a JSON text, are copied a
// block at a time (a few vector instructions each).
constexpr size_t kBlock = 16;

bool asciiBlock(const char16_t* text) {
  constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80u;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  uint64_t any = 0;
  for (size_t k = 0; k < kBlock * sizeof(char16_t); k += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + k, sizeof word);
    any |= word;
  }
  return (any & kNotAscii) == 0;
}

// A run of ASCII is decoded kAsciiRun bytes at a time, tested with one compare: bytes that are
// ASCII without a NUL are those above zero as signed bytes. The decoding so stops at a NUL in the
// same pass as it converts (a search for the NUL first was a pass of its own over the text, 2 % of
// the time of parsing canada.json's text form); two blocks a step instead of one took canada's
// decoding from 17 to 13 instructions per 16 bytes.
constexpr size_t kAsciiRun = 2 * kBlock;

// Whether the run at `in` is ASCII without a NUL; if so, its units are written.
inline bool decodeAsciiRun(const unsigned char* in, char16_t* out) {
  const __m128i first = vec::bytes16(in);
  const __m128i second = vec::bytes16(in + kBlock);
  if (!vec::allPlainAscii(first, second)) return false;
  vec::storeWidened(first, out);
  vec::storeWidened(second, out + kBlock);
  return true;
}

// The end of the next block of bytes, or the text's end, or the first NUL before either: the
// characters up to it are decoded without a test for NUL each.
inline const unsigned char* blockEndOrNul(const unsigned char* in, const unsigned char* end) {
  if (end - in < static_cast<std::ptrdiff_t>(kBlock)) return std::find(in, end, 0);
  const uint32_t nuls = vec::maskOfNuls(vec::bytes16(in));
  return in + (nuls == 0 ? kBlock : static_cast<size_t>(__builtin_ctz(nuls)));
}

// Through a copy of the block: the text could otherwise overlap what is written, and the compiler
// would copy a unit at a time (the text-form parse of an ASCII document was 7 % slower so).
void copyAsciiBlock(const char16_t* from, char* to) {
  char16_t block[kBlock];
  std::memcpy(block, from, sizeof block);
  for (size_t k = 0; k < kBlock; ++k) to[k] = static_cast<char>(block[k]);
}

}  // namespace

Cp936Prefix decodeCp936UpToNul(std::string_view bytes, char16_t* out) noexcept {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = begin + bytes.size();
  const unsigned char* in = begin;
  char16_t* const start = out;
  while (in != end) {
    while (end - in >= static_cast<std::ptrdiff_t>(kAsciiRun) && decodeAsciiRun(in, out)) {
      in += kAsciiRun;
      out += kAsciiRun;
    }
    // A block with other bytes in it, a character at a time (the block test again after each
    // character took a fourth of the decoding of twitter.json's text).
    const unsigned char* const stop = blockEndOrNul(in, end);
    while (in < stop) {
      const unsigned byte = *in++;
      if (byte < cp936::kFirstLead || byte > cp936::kLastLead) {
        *out++ = cp936::kByteUnits[byte];
      } else if (in != end && *in != 0) {
        *out++ = cp936::kPairUnits[byte - cp936::kFirstLead][*in++];
      } else {
        *out++ = cp936::kDefaultUnit;
      }
    }
    if (in != end && *in == 0) return {static_cast<size_t>(in - begin), static_cast<size_t>(out - start)};
  }
  return {bytes.size(), static_cast<size_t>(out - start)};
}

// The text a piece between NULs at a time, each NUL kept.
size_t decodeCp936(std::string_view bytes, char16_t* out) noexcept {
  size_t units = 0;
  while (true) {
    const Cp936Prefix piece = decodeCp936UpToNul(bytes, out + units);
    units += piece.units;
    if (piece.bytes == bytes.size()) return units;
    out[units++] = u'\0';
    bytes.remove_prefix(piece.bytes + 1);
  }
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
