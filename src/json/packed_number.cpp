#include "json/packed_number.h"

#include "json/number_text.h"
#include "os/unit_vectors.h"

namespace corvalin::json {

namespace {

// The layout word: the sign (none, "-" or "+"), the count of digits before the point, whether
// there is a point, the count of digits after it.
constexpr unsigned kSignMinus = 1;
constexpr unsigned kSignPlus = 2;
constexpr size_t kMaxPackedDigits = 19;  // every 19-digit value fits a uint64
constexpr PackedNumber kNotPacked{0, 0, JsonKind::Raw};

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

// The high half of the 128-bit product.
uint64_t highProduct(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b >> 64);
#else
  const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32, bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
  const uint64_t middle = (aLow * bLow >> 32) + (aHigh * bLow & 0xFFFFFFFF) + aLow * bHigh;
  return aHigh * bHigh + (aHigh * bLow >> 32) + (middle >> 32);
#endif
}

// 2^(64 + shift) / divisor rounded up, by long division (the quotient fits 64 bits).
constexpr uint64_t ceilOfPowerOfTwoOver(uint64_t divisor, int shift) {
  uint64_t remainder = 1;
  uint64_t quotient = 0;
  for (int bit = 0; bit < 64 + shift; ++bit) {
    const bool carry = remainder >> 63;
    remainder <<= 1;
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return quotient + (remainder != 0 ? 1 : 0);
}

// Division of a value below 10^19 by 10^k (1 <= k <= 19) as a product: n / d is the high half of
// n * m shifted right by s, with s = floor(log2 d) and m = ceil(2^(64 + s) / d), which fits 64
// bits. The product exceeds n / d by n * e / (d * 2^(64 + s)), e = m * d - 2^(64 + s): less than
// 1 / d, which leaves the floor as it is, wherever n * e < 2^(64 + s).
struct ReciprocalsOfTen {
  uint64_t multiplier[kMaxPackedDigits + 1] = {};
  int shift[kMaxPackedDigits + 1] = {};
  constexpr ReciprocalsOfTen() {
    for (size_t k = 1; k <= kMaxPackedDigits; ++k) {
      shift[k] = 63 - __builtin_clzll(kPowersOfTen[k]);
      multiplier[k] = ceilOfPowerOfTwoOver(kPowersOfTen[k], shift[k]);
    }
  }
  // n * e < 2^(64 + s) for every n below 10^19: e * 10^19 < 2^(64 + s).
  constexpr bool exactBelow10To19() const {
    for (size_t k = 1; k <= kMaxPackedDigits; ++k) {
      const uint64_t excess = multiplier[k] * kPowersOfTen[k];  // e: 2^(64 + s) wraps to 0
      if (excess >= ceilOfPowerOfTwoOver(kPowersOfTen[19], shift[k])) return false;
    }
    return true;
  }
};
constexpr ReciprocalsOfTen kReciprocalsOfTen;
static_assert(kReciprocalsOfTen.exactBelow10To19());

// As a division by the power from the table, reading every value of canada.json took 1.03 times
// as long (paired turns).
uint64_t divideByPowerOfTen(uint64_t value, int k) {
  return highProduct(value, kReciprocalsOfTen.multiplier[k]) >> kReciprocalsOfTen.shift[k];
}

// A token with a point and fewer than 19 digits keeps the point as a zero digit in its value:
// the integer part times 10^(f + 1) plus the fraction of f digits. The digits alone cost a
// division by 10^(f + 1), which the readers make and the parse does not: made by the parse, it
// took canada.json's parse 1.04 times as long (paired turns).
bool pointIsDigit(bool point, size_t digits) { return point && digits < kMaxPackedDigits; }
bool pointIsDigit(uint16_t layout) {
  return pointIsDigit(hasPoint(layout),
                      static_cast<size_t>(integerDigitsOf(layout)) + static_cast<size_t>(fractionDigitsOf(layout)));
}

// What the integer part is multiplied by in the value.
uint64_t integerScaleOf(uint16_t layout) {
  return kPowersOfTen[fractionDigitsOf(layout) + (pointIsDigit(layout) ? 1 : 0)];
}

// The value of the digits alone.
uint64_t digitsOf(uint64_t value, uint16_t layout) {
  if (!pointIsDigit(layout)) return value;
  const int fractionDigits = fractionDigitsOf(layout);
  return value - 9 * divideByPowerOfTen(value, fractionDigits + 1) * kPowersOfTen[fractionDigits];
}

struct Run {
  size_t length;
  uint64_t value;  // meaningless beyond 19 digits, where the number is refused anyway
};

// A lane mask read as a sliding window: a window of L lanes (at most 24) from last + 24 - L + m
// has its last m lanes set.
struct LaneMasks {
  alignas(16) uint16_t last[48] = {};
  constexpr LaneMasks() {
    for (int k = 24; k < 48; ++k) last[k] = 0xFFFF;
  }
};
constexpr LaneMasks kLaneMasks;

// The last 8 * N lanes before the end of a token, one vector per eight.
template <int N>
struct Lanes {
  __m128i v[N];
};

template <int N>
Lanes<N> loadLanes(const uint16_t* at) {
  Lanes<N> lanes;
  for (int k = 0; k < N; ++k) lanes.v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + ptrdiff_t{8} * k));
  return lanes;
}

// Bit k is set where lane k is set.
template <int N>
uint32_t bitsOf(const Lanes<N>& set) {
  const __m128i none = _mm_setzero_si128();
  if constexpr (N == 1) return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(set.v[0], none)));
  const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(set.v[0], set.v[1])));
  if constexpr (N == 2) return low;
  return low | static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(set.v[N - 1], none))) << 16;
}

uint64_t firstLane(__m128i v) { return uint64_t{static_cast<uint32_t>(_mm_cvtsi128_si32(v))}; }

// The value of the digit lanes (unit minus '0', every other lane zero), modulo 2^64: pairs, quads
// and eights summed with multiply-adds, the eights joined in integers.
template <int N>
uint64_t valueOfLanes(const Lanes<N>& digits) {
  const __m128i tens = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  const __m128i tenThousands = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
  const __m128i lastPairs = _mm_madd_epi16(digits.v[N - 1], tens);
  if constexpr (N == 1) {
    const __m128i quads = _mm_madd_epi16(_mm_packs_epi32(lastPairs, lastPairs), hundreds);
    return firstLane(_mm_madd_epi16(_mm_packs_epi32(quads, quads), tenThousands));
  }
  const __m128i frontPairs = N == 2 ? lastPairs : _mm_madd_epi16(digits.v[1], tens);
  const __m128i frontQuads = _mm_madd_epi16(_mm_packs_epi32(_mm_madd_epi16(digits.v[0], tens), frontPairs), hundreds);
  if constexpr (N == 2) {
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(frontQuads, frontQuads), tenThousands);
    return firstLane(eights) * 100000000 + firstLane(_mm_srli_si128(eights, 4));
  }
  const __m128i lastQuads = _mm_madd_epi16(_mm_packs_epi32(lastPairs, lastPairs), hundreds);
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(frontQuads, lastQuads), tenThousands);
  return (firstLane(eights) * 100000000 + firstLane(_mm_srli_si128(eights, 4))) * 100000000 +
         firstLane(_mm_srli_si128(eights, 8));
}

// The token of `length` units (more than 8 * (N - 1), at most 8 * N) that ends at `end`, from the
// 8 * N units that end there (all readable): its shape from the mask of its digit lanes, its value
// from its digit lanes with the point read as a zero digit. That value is the integer part times
// 10^(f + 1) plus the fraction of f digits, the packed value below 19 digits. With 19 digits it has
// wrapped: taking nine times the integer part (read unit by unit) times 10^f off it leaves the
// digits (modulo 2^64 all along, and the digits are below that).
template <int N>
PackedNumber packWithVectors(const char16_t* end, size_t length) {
  constexpr size_t kLanes = size_t{8} * N;
  const Lanes<N> units = loadLanes<N>(reinterpret_cast<const uint16_t*>(end - kLanes));
  // Only the first vector reaches in front of the token (masking every vector, parsing canada.json
  // took 1.1 % more instructions).
  const __m128i frontInToken =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneMasks.last + 24 - kLanes + length));
  Lanes<N> digits;
  Lanes<N> isDigit;
  for (int k = 0; k < N; ++k) {
    digits.v[k] = _mm_sub_epi16(units.v[k], _mm_set1_epi16('0'));
    isDigit.v[k] = _mm_cmpeq_epi16(_mm_subs_epu16(digits.v[k], _mm_set1_epi16(9)), _mm_setzero_si128());
  }
  const uint32_t token = ((uint32_t{1} << length) - 1) << (kLanes - length);
  const char16_t* const start = end - length;
  const unsigned sign = start[0] == u'-' ? kSignMinus : start[0] == u'+' ? kSignPlus : 0;
  // Besides the sign, one unit of the token may be no digit: the point.
  const uint32_t point = token & ~bitsOf(isDigit) & ~(sign ? uint32_t{1} << (kLanes - length) : 0);
  if (point & (point - 1)) return kNotPacked;
  const size_t fractionDigits = point ? kLanes - 1 - static_cast<size_t>(__builtin_ctz(point)) : 0;
  if (point && end[-1 - static_cast<ptrdiff_t>(fractionDigits)] != u'.') return kNotPacked;
  const size_t total = length - (sign ? 1 : 0) - (point ? 1 : 0);
  if (total > kMaxPackedDigits) return kNotPacked;
  Lanes<N> kept;
  for (int k = 0; k < N; ++k) kept.v[k] = _mm_and_si128(digits.v[k], isDigit.v[k]);
  kept.v[0] = _mm_and_si128(kept.v[0], frontInToken);
  uint64_t value = valueOfLanes(kept);
  const size_t integerDigits = total - fractionDigits;
  if (point && !pointIsDigit(true, total)) {
    // The value has wrapped: the integer part is read unit by unit and its nine times 10^f taken
    // off.
    uint64_t integer = 0;
    for (const char16_t* unit = start + (sign ? 1 : 0); *unit != u'.'; ++unit) integer = integer * 10 + (*unit - u'0');
    value -= 9 * integer * kPowersOfTen[fractionDigits];
  }
  return PackedNumber{value, layoutOf(sign, integerDigits, point != 0, fractionDigits),
                      point ? JsonKind::Real : JsonKind::Integer};
}

Run digitRunWithin(const char16_t* units, size_t readable) {
  Run run{0, 0};
  while (run.length < readable && run.length <= kMaxPackedDigits && units[run.length] >= u'0' &&
         units[run.length] <= u'9') {
    run.value = run.value * 10 + (units[run.length++] - u'0');
  }
  return run;
}

// The number of that shape that `units` start with, one unit at a time: its length, or 0 when
// they start with none or it has more than 19 digits.
size_t readPackedNumber(const char16_t* units, size_t readable, PackedNumber& packed) noexcept {
  if (readable == 0) return 0;
  const unsigned sign = units[0] == u'-' ? kSignMinus : units[0] == u'+' ? kSignPlus : 0;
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
  packed.layout = layoutOf(sign, integer.length, point, fraction.length);
  packed.digits = integer.value * integerScaleOf(packed.layout) + fraction.value;
  packed.kind = point ? JsonKind::Real : JsonKind::Integer;
  return k;
}

}  // namespace

PackedNumber packNumber(std::u16string_view token, size_t behind) noexcept {
  if (token.empty() || token.size() > kMaxPackedDigits + 2) return kNotPacked;
  const char16_t* end = token.data() + token.size();
  const size_t readable = behind + token.size();
  if (token.size() <= 8 && readable >= 8) return packWithVectors<1>(end, token.size());
  if (token.size() <= 16 && readable >= 16) return packWithVectors<2>(end, token.size());
  if (readable >= 24) return packWithVectors<3>(end, token.size());
  PackedNumber packed;
  return readPackedNumber(token.data(), token.size(), packed) == token.size() ? packed : kNotPacked;
}

namespace {

// The eight decimal digits of `value` (below 10^8), zeros in front, one per 16-bit lane, first
// digit first: the two halves of four digits are each spread over four lanes, divided there by
// 1000, 100, 10 and 1 with multiply-high steps, and each lane then loses ten times the one before.
__m128i eightDigitLanes(uint32_t value) {
  const __m128i whole = _mm_cvtsi32_si128(static_cast<int>(value));
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(whole, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i low = _mm_sub_epi32(whole, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i halvesTimesFour = _mm_slli_epi64(_mm_unpacklo_epi16(high, low), 2);
  const __m128i pairs = _mm_unpacklo_epi16(halvesTimesFour, halvesTimesFour);
  const __m128i spread = _mm_unpacklo_epi32(pairs, pairs);
  const __m128i scaled = _mm_mulhi_epu16(spread, _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768));
  const __m128i prefixes = _mm_mulhi_epu16(scaled, _mm_setr_epi16(128, 2048, 8192, -32768, 128, 2048, 8192, -32768));
  const __m128i tensBefore = _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16);
  return _mm_sub_epi16(prefixes, tensBefore);
}

// Eight digits of `value` as eight code units at `out`.
void storeEight(uint32_t value, char16_t* out) {
  const __m128i units = _mm_add_epi16(eightDigitLanes(value), _mm_set1_epi16('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
}
void storeEight(uint32_t value, char* out) {
  const __m128i units = _mm_add_epi16(eightDigitLanes(value), _mm_set1_epi16('0'));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
}

// The `count` digits (at most 19) of `value` (below 10^count), zeros in front, at `out`, in blocks
// of eight stored whole: the leading block first, its digits moved to its front by scaling, then
// the full blocks after it over its tail. Up to max(count, 8) units are written.
template <typename Char>
void writeDigits(uint64_t value, int count, Char* out) {
  if (count <= 8) {
    storeEight(static_cast<uint32_t>(value * kPowersOfTen[8 - count]), out);
    return;
  }
  const uint64_t high = value / 100000000;
  const auto last = static_cast<uint32_t>(value - high * 100000000);
  if (count <= 16) {
    storeEight(static_cast<uint32_t>(high * kPowersOfTen[16 - count]), out);
  } else {
    const uint64_t top = high / 100000000;
    storeEight(static_cast<uint32_t>(top * kPowersOfTen[24 - count]), out);
    storeEight(static_cast<uint32_t>(high - top * 100000000), out + count - 16);
  }
  storeEight(last, out + count - 8);
}

// The token written out: the integer digits, the point, then the fraction digits, each part
// over the slack of the one before.
template <typename Char>
int writeToken(uint64_t digits, uint16_t layout, Char* out) {
  int length = 0;
  if (signOf(layout) == kSignMinus) out[length++] = Char('-');
  if (signOf(layout) == kSignPlus) out[length++] = Char('+');
  const int integerDigits = integerDigitsOf(layout);
  if (!hasPoint(layout)) {
    writeDigits(digits, integerDigits, out + length);
    return length + integerDigits;
  }
  const int fractionDigits = fractionDigitsOf(layout);
  const uint64_t scale = integerScaleOf(layout);
  const uint64_t integer = digits / scale;
  writeDigits(integer, integerDigits, out + length);
  length += integerDigits;
  out[length++] = Char('.');
  writeDigits(digits - integer * scale, fractionDigits, out + length);
  return length + fractionDigits;
}

}  // namespace

int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept { return writeToken(digits, layout, out); }
int unpackNumber(uint64_t digits, uint16_t layout, char16_t* out) noexcept { return writeToken(digits, layout, out); }

namespace {

// The digits of a packed token as the readers take them: integer steps while a step from the
// accumulator is exact (below `ExactBelow`), the readers' double steps after that. A prefix of
// count - t digits is digits / 10^t, below `ExactBelow` exactly when digits < ExactBelow * 10^t;
// for t = 5 that holds for every value of 19 digits, so at most four digits step in doubles. The
// prefix below the bound takes one more exact step: below the bound returned here, `steps` double
// steps are enough.
template <uint64_t ExactBelow>
constexpr uint64_t enoughStepsBelow(int steps) {
  return ExactBelow * kPowersOfTen[steps + 1];
}

// The last `Steps` digits taken by `step` from the exact value of the ones before, each divisor a
// constant: with divisions by powers of ten from the table, reading every value of canada.json
// took 1.35 times as long.
template <int Steps, typename Acc, typename Step>
Acc stepLastDigits(uint64_t digits, Step step) {
  constexpr uint64_t kScale = kPowersOfTen[Steps];
  const uint64_t prefix = digits / kScale;
  auto acc = static_cast<Acc>(prefix);
  uint64_t rest = digits - prefix * kScale;
  for (uint64_t unit = kScale / 10; unit > 0; unit /= 10) {
    acc = step(acc, static_cast<unsigned>(rest / unit));
    rest %= unit;
  }
  return acc;
}

// The fewest double steps that are enough, but at least one: where none is due, the step taken
// from the prefix is exact, as an integer step is, and gives the same. With a branch over every
// count (in canada.json the count changes between 28 % of neighbouring numbers: 84 % of them take
// one step, 9 % none, 7 % two), reading its every value took 1.16 times as long, and with two steps
// taken wherever two are enough 1.09 times (paired turns).
template <uint64_t ExactBelow, typename Acc, typename Step>
Acc readPackedDigits(uint64_t digits, Step step) {
  if (digits < enoughStepsBelow<ExactBelow>(1)) return stepLastDigits<1, Acc>(digits, step);
  if (digits < enoughStepsBelow<ExactBelow>(2)) return stepLastDigits<2, Acc>(digits, step);
  if (digits < enoughStepsBelow<ExactBelow>(3)) return stepLastDigits<3, Acc>(digits, step);
  return stepLastDigits<4, Acc>(digits, step);
}

}  // namespace

double realFromPacked(uint64_t digits, uint16_t layout) noexcept {
  const auto m = readPackedDigits<(kExactLimit - 9) / 10, double>(
      digitsOf(digits, layout), [](double acc, unsigned digit) { return acc * 10 + digit; });
  // At most 19 fraction digits: the scale's products of ten are all exact.
  return m * (signOf(layout) == kSignMinus ? -1.0 : 1.0) / kExactPowers[fractionDigitsOf(layout)];
}

int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept {
  const bool negative = signOf(layout) == kSignMinus;
  // Every step is exact while the accumulator times ten plus the digit's code (48 more than the
  // digit) stays below 2^53, and so is the double of the result: the digits are the value.
  if (digits <= kExactLimit - 64) return negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
  const auto acc = readPackedDigits<(kExactLimit - 64) / 10, int64_t>(digits, [](int64_t before, unsigned digit) {
    const double code = '0' + digit;
    return truncateToInt64(static_cast<double>(before) * 10.0 + code - 48.0);
  });
  const double value = static_cast<double>(acc);
  return truncateToInt64(negative ? -value : value);
}

}  // namespace corvalin::json
