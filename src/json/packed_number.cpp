#include "json/packed_number.h"

#include <cstring>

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

constexpr uint64_t kSmallPowers[] = {1, 10, 100, 1000, 10000};

// The leading digits of four code units (up to four) and their value, eight bytes at a time:
// each unit XOR "0" is its digit when it is one, and the units before the first other one are
// moved to the low end, so that they read as a number with zeros in front.
struct FourUnits {
  unsigned count;
  uint32_t value;
};
FourUnits leadingDigits(const char16_t* units) {
  uint64_t lanes;
  std::memcpy(&lanes, units, sizeof lanes);
  lanes ^= 0x0030003000300030ull;
  // A lane above 9 gets its top bit (a carry out of a failing lane only touches later lanes).
  const uint64_t above = (lanes | (lanes + 0x7FF67FF67FF67FF6ull)) & 0x8000800080008000ull;
  const unsigned count = above ? static_cast<unsigned>(__builtin_ctzll(above)) / 16 : 4;
  if (count == 0) return {0, 0};
  lanes <<= (4 - count) * 16;
  lanes = (lanes * 10 + (lanes >> 16)) & 0x0000FFFF0000FFFFull;
  lanes = (lanes * 100 + (lanes >> 32)) & 0xFFFFFFFFull;
  return {count, static_cast<uint32_t>(lanes)};
}

struct Run {
  size_t length;
  uint64_t value;  // wraps beyond 19 digits, where the number is refused anyway
};

// The digits from `units`, read four at a time from 20 units at once (the reads do not wait for
// each other); it counts at most 20 digits, more than a packed number has.
Run digitRun(const char16_t* units) {
  const FourUnits parts[5] = {leadingDigits(units), leadingDigits(units + 4), leadingDigits(units + 8),
                              leadingDigits(units + 12), leadingDigits(units + 16)};
  Run run{0, 0};
  for (const FourUnits& part : parts) {
    run.value = run.value * kSmallPowers[part.count] + part.value;
    run.length += part.count;
    if (part.count < 4) break;
  }
  return run;
}

Run digitRunWithin(const char16_t* units, size_t readable) {
  Run run{0, 0};
  while (run.length < readable && run.length <= kMaxPackedDigits && units[run.length] >= u'0' &&
         units[run.length] <= u'9') {
    run.value = run.value * 10 + (units[run.length++] - u'0');
  }
  return run;
}

// The most code units a number read four at a time may look at.
constexpr size_t kWideRead = 64;

}  // namespace

size_t readPackedNumber(const char16_t* units, size_t readable, PackedNumber& packed) noexcept {
  if (readable == 0) return 0;
  const unsigned sign = units[0] == u'-' ? kSignMinus : units[0] == u'+' ? kSignPlus : 0;
  const bool wide = readable >= kWideRead;
  size_t k = sign ? 1 : 0;
  const Run integer = wide ? digitRun(units + k) : digitRunWithin(units + k, readable - k);
  k += integer.length;
  const bool point = k < readable && units[k] == u'.';
  Run fraction{0, 0};
  if (point) {
    ++k;
    fraction = wide ? digitRun(units + k) : digitRunWithin(units + k, readable - k);
    k += fraction.length;
  }
  if (k == 0 || integer.length + fraction.length > kMaxPackedDigits) return 0;
  packed.digits = integer.value * kPowersOfTen[fraction.length] + fraction.value;
  packed.layout = layoutOf(sign, integer.length, point, fraction.length);
  packed.kind = point ? JsonKind::Real : JsonKind::Integer;
  return k;
}

bool packNumber(std::u16string_view token, size_t readable, PackedNumber& packed) noexcept {
  return !token.empty() && token.size() <= kMaxPackedDigits + 2 &&
         readPackedNumber(token.data(), readable, packed) == token.size();
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of `value` (below 10^8), zeros in front.
void writeEight(uint32_t value, char* out) {
  for (int pair = 3; pair >= 0; --pair) {
    std::memcpy(out + 2 * pair, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
}

}  // namespace

int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept {
  int length = 0;
  if (signOf(layout) == kSignMinus) out[length++] = '-';
  if (signOf(layout) == kSignPlus) out[length++] = '+';
  const int integerDigits = integerDigitsOf(layout);
  const int total = integerDigits + fractionDigitsOf(layout);
  // All 24 places, then the last `total` of them.
  char text[24];
  writeEight(static_cast<uint32_t>(digits / 10000000000000000ull), text);
  writeEight(static_cast<uint32_t>(digits / 100000000 % 100000000), text + 8);
  writeEight(static_cast<uint32_t>(digits % 100000000), text + 16);
  const char* first = text + 24 - total;
  std::memcpy(out + length, first, static_cast<size_t>(integerDigits));
  length += integerDigits;
  if (hasPoint(layout)) out[length++] = '.';
  std::memcpy(out + length, first + integerDigits, static_cast<size_t>(total - integerDigits));
  return length + total - integerDigits;
}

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
