#include "json/packed_number.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/number_text.h"

namespace corvalin::json {

namespace {

// The layout word: the sign (none, "-" or "+"), the count of digits before the point, whether
// there is a point, the count of digits after it.
constexpr unsigned kSignMinus = 1;
constexpr unsigned kSignPlus = 2;
constexpr size_t kMaxPackedDigits = 19;  // every 19-digit value fits a uint64

unsigned signOf(uint16_t layout) { return layout & 3u; }
int integerDigitsOf(uint16_t layout) { return (layout >> 2) & 31; }
bool hasPoint(uint16_t layout) { return (layout >> 7) & 1; }
int fractionDigitsOf(uint16_t layout) { return (layout >> 8) & 31; }

uint16_t layoutOf(unsigned sign, size_t integerDigits, bool point, size_t fractionDigits) {
  return static_cast<uint16_t>(sign | integerDigits << 2 | (point ? 1u : 0u) << 7 | fractionDigits << 8);
}

constexpr uint64_t kPowersOfTen[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

struct Run {
  size_t length;
  uint64_t value;  // meaningless beyond 19 digits, where the number is refused anyway
};

#if defined(__SSE2__)

// Row n keeps the last n of eight lanes.
struct LastLanes {
  alignas(16) uint16_t rows[9][8] = {};
  constexpr LastLanes() {
    for (int n = 0; n <= 8; ++n) {
      for (int lane = 8 - n; lane < 8; ++lane) rows[n][lane] = 0xFFFF;
    }
  }
};
constexpr LastLanes kLastLanes;

// The value of the `length` digits (at most eight) that end before `end`, from a vector of the
// eight units there: the units in front are masked off, the rest are summed in pairs and quads.
uint64_t valueOfDigitsBefore(const char16_t* end, size_t length) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8));
  const __m128i kept = _mm_load_si128(reinterpret_cast<const __m128i*>(kLastLanes.rows[length]));
  const __m128i digits = _mm_and_si128(_mm_sub_epi16(units, _mm_set1_epi16('0')), kept);
  const __m128i pairs = _mm_madd_epi16(digits, _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1));
  const __m128i quads = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(quads));
  const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(quads, 4)));
  return uint64_t{high} * 10000 + low;
}

size_t clampedToEight(size_t n) { return n < 8 ? n : 8; }

// The value of the run of `length` digits (at most 19) that ends before `end`, from up to three
// vectors that end where it ends (24 units before `end` must be readable).
uint64_t valueOfRunBefore(const char16_t* end, size_t length) {
  const uint64_t low = valueOfDigitsBefore(end, clampedToEight(length));
  if (length <= 8) return low;
  const uint64_t middle = valueOfDigitsBefore(end - 8, clampedToEight(length - 8));
  if (length <= 16) return middle * 100000000 + low;
  const uint64_t high = valueOfDigitsBefore(end - 16, clampedToEight(length - 16));
  return (high * 100000000 + middle) * 100000000 + low;
}

// Bit k is set when unit k of the 24 from `units` is a digit.
uint32_t digitMaskOf(const char16_t* units) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i nine = _mm_set1_epi16(9);
  const __m128i ascii0 = _mm_set1_epi16('0');
  __m128i isDigit[3];
  for (int v = 0; v < 3; ++v) {
    const __m128i digits =
        _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + ptrdiff_t{8} * v)), ascii0);
    isDigit[v] = _mm_cmpeq_epi16(_mm_subs_epu16(digits, nine), zero);
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(isDigit[0], isDigit[1]))) |
         static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(isDigit[2], zero))) << 16;
}

// The packed number at `units`, its shape from one digit mask of the 24 units there and its
// value from vectors that end where its runs end (24 units before and 64 from `units` must be
// readable): no step waits for a digit run to be measured one digit at a time.
size_t readWithVectors(const char16_t* units, unsigned sign, PackedNumber& packed) {
  const uint32_t mask = digitMaskOf(units);
  const size_t s = sign ? 1 : 0;
  const auto integerDigits = static_cast<size_t>(__builtin_ctz(~(mask >> s)));
  size_t k = s + integerDigits;
  const bool point = units[k] == u'.';
  const size_t fractionDigits = point ? static_cast<size_t>(__builtin_ctz(~(mask >> (k + 1)))) : 0;
  if (point) k += 1 + fractionDigits;
  // A packed number ends by its 21st unit; a run that reaches the end of the mask may go on.
  if (k == 0 || k > kMaxPackedDigits + 2 || integerDigits + fractionDigits > kMaxPackedDigits) return 0;
  const uint64_t integerPart = valueOfRunBefore(units + s + integerDigits, integerDigits);
  const uint64_t fractionPart = point ? valueOfRunBefore(units + k, fractionDigits) : 0;
  packed.digits = integerPart * kPowersOfTen[fractionDigits] + fractionPart;
  packed.layout = layoutOf(sign, integerDigits, point, fractionDigits);
  packed.kind = point ? JsonKind::Real : JsonKind::Integer;
  return k;
}

#endif

Run digitRunWithin(const char16_t* units, size_t readable) {
  Run run{0, 0};
  while (run.length < readable && run.length <= kMaxPackedDigits && units[run.length] >= u'0' &&
         units[run.length] <= u'9') {
    run.value = run.value * 10 + (units[run.length++] - u'0');
  }
  return run;
}

// What the vectors of a run look at around it.
constexpr size_t kVectorBehind = 24;
constexpr size_t kVectorAhead = 64;

}  // namespace

size_t readPackedNumber(const char16_t* units, size_t behind, size_t readable, PackedNumber& packed) noexcept {
  if (readable == 0) return 0;
  const unsigned sign = units[0] == u'-' ? kSignMinus : units[0] == u'+' ? kSignPlus : 0;
#if defined(__SSE2__)
  if (behind >= kVectorBehind && readable >= kVectorAhead) return readWithVectors(units, sign, packed);
#else
  (void)behind;
#endif
  size_t k = sign ? 1 : 0;
  const Run integer = digitRunWithin(units + k, readable - k);
  k += integer.length;
  const bool point = k < readable && units[k] == u'.';
  Run fraction{0, 0};
  if (point) {
    ++k;
    fraction = digitRunWithin(units + k, readable - k);
    k += fraction.length;
  }
  if (k == 0 || integer.length + fraction.length > kMaxPackedDigits) return 0;
  packed.digits = integer.value * kPowersOfTen[fraction.length] + fraction.value;
  packed.layout = layoutOf(sign, integer.length, point, fraction.length);
  packed.kind = point ? JsonKind::Real : JsonKind::Integer;
  return k;
}

bool packNumber(std::u16string_view token, size_t behind, size_t readable, PackedNumber& packed) noexcept {
  return !token.empty() && token.size() <= kMaxPackedDigits + 2 &&
         readPackedNumber(token.data(), behind, readable, packed) == token.size();
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of `value` (below 10^8), zeros in front.
void writeEight(uint32_t value, char* out) {
  for (int pair = 3; pair >= 0; --pair) {
    std::memcpy(out + ptrdiff_t{2} * pair, kDigitPairs + size_t{2} * (value % 100), 2);
    value /= 100;
  }
}

}  // namespace

namespace {

// The token written out: the digits in eight-digit blocks (as many as it has), then copied in
// place around the point.
template <typename Char>
int writeToken(uint64_t digits, uint16_t layout, Char* out) {
  int length = 0;
  if (signOf(layout) == kSignMinus) out[length++] = Char('-');
  if (signOf(layout) == kSignPlus) out[length++] = Char('+');
  const int integerDigits = integerDigitsOf(layout);
  const int total = integerDigits + fractionDigitsOf(layout);
  char text[24];
  if (total <= 8) {
    writeEight(static_cast<uint32_t>(digits), text + 16);
  } else {
    const uint64_t high = digits / 100000000;
    writeEight(static_cast<uint32_t>(digits - high * 100000000), text + 16);
    if (total <= 16) {
      writeEight(static_cast<uint32_t>(high), text + 8);
    } else {
      writeEight(static_cast<uint32_t>(high % 100000000), text + 8);
      writeEight(static_cast<uint32_t>(high / 100000000), text);
    }
  }
  const char* first = text + 24 - total;
  for (int k = 0; k < integerDigits; ++k) out[length++] = Char(first[k]);
  if (hasPoint(layout)) out[length++] = Char('.');
  for (int k = integerDigits; k < total; ++k) out[length++] = Char(first[k]);
  return length;
}

}  // namespace

int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept { return writeToken(digits, layout, out); }
int unpackNumber(uint64_t digits, uint16_t layout, char16_t* out) noexcept { return writeToken(digits, layout, out); }

double realFromPacked(uint64_t digits, uint16_t layout) noexcept {
  const int fractionDigits = fractionDigitsOf(layout);
  if (digits < kExactLimit && fractionDigits <= kLargestExactPower) {
    // Every partial value is exact and so is the scale: the steps come down to one division.
    return static_cast<double>(digits) * (signOf(layout) == kSignMinus ? -1.0 : 1.0) / kExactPowers[fractionDigits];
  }
  char text[kPackedTextMax];
  return parseRealText(std::string_view(text, static_cast<size_t>(unpackNumber(digits, layout, text))));
}

int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept {
  if (digits <= kExactLimit - 64) {
    const auto value = static_cast<int64_t>(digits);
    return signOf(layout) == kSignMinus ? -value : value;
  }
  char text[kPackedTextMax];
  return parseIntegerText(std::string_view(text, static_cast<size_t>(unpackNumber(digits, layout, text))));
}

}  // namespace corvalin::json
