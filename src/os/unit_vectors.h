// The vector primitives of the scans of text: UTF-16 code units compared eight or sixteen at a
// time, code page 936 bytes tested and widened sixteen at a time. SSE2 is required: x86-64 always
// has it and the i686 build compiles its users with -msse2, so no build has a scalar twin to
// keep. This is the one file that includes the intrinsics; the JSON engine's packed numbers do
// their lane arithmetic on them directly.
#pragma once

#if !defined(__SSE2__)
#error "the scans of text need SSE2"
#endif

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvalin::vec {

// Sixteen code units as sixteen bytes: each ASCII unit as itself, every other one as a byte of 0x7F
// or above (signed saturation), so that no unit outside ASCII looks like one inside it.
inline __m128i bytesOf16(const char16_t* units) {
  const auto* at = reinterpret_cast<const __m128i*>(units);
  return _mm_packs_epi16(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
}

// Bit k is set where byte k is one of the ASCII characters `Chars`.
template <char... Chars>
uint32_t maskOfBytes(__m128i bytes) {
  const __m128i hits = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Chars)) | ...);
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}

inline __m128i units8(const char16_t* units) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units)); }

// Of eight units: bits 2k and 2k + 1 are set where unit k is one of `Units`, or below `bound`.
template <char16_t... Units>
uint32_t maskOfUnits(__m128i units, uint16_t bound = 0) {
  // Unsigned "below" through the signed compare of values moved by 0x8000.
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i below = _mm_cmplt_epi16(_mm_xor_si128(units, bias), _mm_set1_epi16(static_cast<short>(bound ^ 0x8000)));
  const __m128i hits = (below | ... | _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(Units))));
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}

// The index of the first `Unit` in `text` at or after `from`, or the size: eight units at a time.
template <char16_t Unit>
std::size_t findUnit(std::u16string_view text, std::size_t from) {
  for (; from + 8 <= text.size(); from += 8) {
    const uint32_t hits = maskOfUnits<Unit>(units8(text.data() + from));
    if (hits != 0) return from + static_cast<std::size_t>(__builtin_ctz(hits)) / 2;
  }
  while (from < text.size() && text[from] != Unit) ++from;
  return from;
}

// Bit k is set where unit k of the sixteen at `a` and `b` is the same.
inline uint32_t sameUnitsMask16(const char16_t* a, const char16_t* b) {
  const __m128i low = _mm_cmpeq_epi16(units8(a), units8(b));
  const __m128i high = _mm_cmpeq_epi16(units8(a + 8), units8(b + 8));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

// Whether the first `count` (at most 32) units at `a` and `b` are the same, with 32 units readable
// at both: all compared at once, so that no branch depends on `count`.
inline bool sameUnits32(const char16_t* a, const char16_t* b, std::size_t count) {
  const uint64_t equal = sameUnitsMask16(a, b) | uint64_t{sameUnitsMask16(a + 16, b + 16)} << 16;
  return (~equal & ((uint64_t{1} << count) - 1)) == 0;
}

// Sixteen bytes of a code page 936 text.
inline __m128i bytes16(const unsigned char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// Whether every byte of both is ASCII other than NUL: above zero as a signed byte.
inline bool allPlainAscii(__m128i first, __m128i second) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(first, zero), _mm_cmpgt_epi8(second, zero))) == 0xFFFF;
}

// Bit k is set where byte k is NUL.
inline uint32_t maskOfNuls(__m128i bytes) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// The sixteen bytes as sixteen code units of the same values.
inline void storeWidened(__m128i bytes, char16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
}

}  // namespace corvalin::vec
