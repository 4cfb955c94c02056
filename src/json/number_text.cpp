#include "json/number_text.h"

#include <cmath>
#include <cstdio>

namespace corvalin::json {

int formatInteger(int64_t value, char* out) noexcept {
  char digits[20];
  int n = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

int formatReal(double value, char* out) noexcept {
  char narrow[40];
  if (std::isnan(value)) {
    std::snprintf(narrow, sizeof narrow, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    std::snprintf(narrow, sizeof narrow, "%s", value < 0 ? "-inf" : "inf");
  } else {
    std::snprintf(narrow, sizeof narrow, "%.13g", value);
  }
  int length = 0;
  for (const char* p = narrow; *p; ++p) {
    out[length++] = *p;
    if (*p != 'e') continue;
    // The C runtimes differ in exponent width; ours is always three digits.
    ++p;
    out[length++] = *p;  // the sign
    const char* digits = p + 1;
    int count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') ++count;
    for (int pad = count; pad < 3; ++pad) out[length++] = '0';
    for (int k = 0; k < count; ++k) out[length++] = digits[k];
    break;
  }
  return length;
}

std::optional<JsonKind> numberKindOf(std::u16string_view token) noexcept {
  if (token.empty()) return std::nullopt;
  int points = 0;
  int exponents = 0;
  int innerSigns = 0;
  const char16_t first = token[0];
  if (first > 32 && !(first >= u'0' && first <= u'9') && first != u'+' && first != u'-') {
    if (first != u'.') return std::nullopt;
    points = 1;
  }
  for (size_t k = 1; k < token.size(); ++k) {
    const char16_t c = token[k];
    if ((c >= u'0' && c <= u'9') || c <= 32) continue;
    if (c == u'.') {
      if (++points > 1) return std::nullopt;
    } else if (c == u'e' || c == u'E') {
      if (++exponents > 1) return std::nullopt;
    } else if (c == u'+' || c == u'-') {
      if (++innerSigns > 1) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return points == 1 || exponents == 1 || innerSigns == 1 ? JsonKind::Real : JsonKind::Integer;
}

namespace {

constexpr uint64_t kExactLimit = uint64_t{1} << 53;

// Powers of ten up to 10^22 are exact doubles, as the repeated products are.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// Truncation toward zero that saturates where the double leaves the int64 range.
int64_t truncateToInt64(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

template <typename Char>
bool isDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

// Reads decimal digits into `m` as m := m * 10 + digit would in double arithmetic. While the value
// stays below 2^53 every such step is exact, so integer steps give the same value faster.
template <typename Char>
size_t readDigits(std::basic_string_view<Char> text, size_t k, double& m, int* count) {
  bool isExact = m >= 0 && m < static_cast<double>(kExactLimit);
  uint64_t exact = isExact ? static_cast<uint64_t>(m) : 0;
  isExact = isExact && static_cast<double>(exact) == m;
  for (; k < text.size() && isDigit(text[k]); ++k) {
    const unsigned digit = static_cast<unsigned>(text[k] - Char('0'));
    if (isExact && exact < (kExactLimit - 9) / 10) {
      exact = exact * 10 + digit;
    } else {
      if (isExact) m = static_cast<double>(exact);
      isExact = false;
      m = m * 10 + digit;
    }
    if (count) ++*count;
  }
  if (isExact) m = static_cast<double>(exact);
  return k;
}

template <typename Char>
int64_t readInteger(std::basic_string_view<Char> text) noexcept {
  size_t k = 0;
  while (k < text.size() && text[k] <= 32) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == Char('+') || text[k] == Char('-'))) negative = text[k++] == Char('-');
  // Each digit step goes through double precision, so the value is exact only below 2^53. The
  // step acc * 10 + code - 48 adds the digit in two roundings, which the exact range does not see.
  int64_t acc = 0;
  for (; k < text.size() && isDigit(text[k]); ++k) {
    if (acc < static_cast<int64_t>((kExactLimit - 64) / 10)) {
      acc = acc * 10 + (text[k] - Char('0'));
    } else {
      acc = truncateToInt64(static_cast<double>(acc) * 10.0 + static_cast<double>(text[k]) - 48.0);
    }
  }
  return truncateToInt64(negative ? -static_cast<double>(acc) : static_cast<double>(acc));
}

template <typename Char>
double readReal(std::basic_string_view<Char> text) noexcept {
  size_t k = 0;
  const size_t n = text.size();
  while (k < n && text[k] <= 32) ++k;
  const bool negative = k < n && text[k] == Char('-');
  if (k < n && (text[k] == Char('+') || text[k] == Char('-'))) ++k;
  double mantissa = 0;
  double scale = 1;
  k = readDigits(text, k, mantissa, nullptr);
  if (k < n && text[k] == Char('.')) {
    int fractionDigits = 0;
    k = readDigits(text, k + 1, mantissa, &fractionDigits);
    if (fractionDigits <= kLargestExactPower) {
      scale = kExactPowers[fractionDigits];
    } else {
      for (int d = 0; d < fractionDigits; ++d) scale *= 10;
    }
  }
  double value = mantissa * (negative ? -1.0 : 1.0) / scale;
  if (k < n && (text[k] == Char('e') || text[k] == Char('E'))) {
    ++k;
    bool negativeExponent = false;
    if (k < n && (text[k] == Char('+') || text[k] == Char('-'))) negativeExponent = text[k++] == Char('-');
    double exponent = 0;
    k = readDigits(text, k, exponent, nullptr);
    const double power = std::pow(10.0, exponent);
    value = negativeExponent ? value / power : power * value;
  }
  return value;
}

// The layout word: the sign (none, "-" or "+"), the count of digits before the point, whether
// there is a point, the count of digits after it.
constexpr unsigned kSignMinus = 1;
constexpr unsigned kSignPlus = 2;
constexpr int kMaxPackedDigits = 19;  // every 19-digit value fits a uint64

unsigned signOf(uint16_t layout) { return layout & 3u; }
int integerDigitsOf(uint16_t layout) { return (layout >> 2) & 31; }
bool hasPoint(uint16_t layout) { return (layout >> 7) & 1; }
int fractionDigitsOf(uint16_t layout) { return (layout >> 8) & 31; }

}  // namespace

int64_t parseIntegerText(std::u16string_view text) noexcept { return readInteger(text); }
int64_t parseIntegerText(std::string_view text) noexcept { return readInteger(text); }
double parseRealText(std::u16string_view text) noexcept { return readReal(text); }
double parseRealText(std::string_view text) noexcept { return readReal(text); }

bool packNumber(std::u16string_view token, PackedNumber& packed) noexcept {
  size_t k = 0;
  const size_t n = token.size();
  if (n == 0 || n > kMaxPackedDigits + 2) return false;
  unsigned sign = 0;
  if (token[0] == u'-' || token[0] == u'+') {
    sign = token[0] == u'-' ? kSignMinus : kSignPlus;
    k = 1;
  }
  uint64_t digits = 0;
  const size_t integerStart = k;
  while (k < n && isDigit(token[k])) digits = digits * 10 + (token[k++] - u'0');
  const size_t integerDigits = k - integerStart;
  bool point = false;
  size_t fractionDigits = 0;
  if (k < n && token[k] == u'.') {
    point = true;
    const size_t fractionStart = ++k;
    while (k < n && isDigit(token[k])) digits = digits * 10 + (token[k++] - u'0');
    fractionDigits = k - fractionStart;
  }
  if (k != n || integerDigits + fractionDigits > kMaxPackedDigits) return false;
  packed.digits = digits;
  packed.layout = static_cast<uint16_t>(sign | integerDigits << 2 | (point ? 1u : 0u) << 7 | fractionDigits << 8);
  packed.kind = point ? JsonKind::Real : JsonKind::Integer;
  return true;
}

int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept {
  int length = 0;
  if (signOf(layout) == kSignMinus) out[length++] = '-';
  if (signOf(layout) == kSignPlus) out[length++] = '+';
  const int integerDigits = integerDigitsOf(layout);
  const int fractionDigits = fractionDigitsOf(layout);
  const int total = integerDigits + fractionDigits;
  char text[kMaxPackedDigits];
  for (int d = total - 1; d >= 0; --d) {
    text[d] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  for (int d = 0; d < integerDigits; ++d) out[length++] = text[d];
  if (hasPoint(layout)) out[length++] = '.';
  for (int d = integerDigits; d < total; ++d) out[length++] = text[d];
  return length;
}

double realFromPacked(uint64_t digits, uint16_t layout) noexcept {
  const int fractionDigits = fractionDigitsOf(layout);
  if (digits < kExactLimit && fractionDigits <= kLargestExactPower) {
    // Every partial value is exact and so is the scale: the steps come down to one division.
    return static_cast<double>(digits) * (signOf(layout) == kSignMinus ? -1.0 : 1.0) / kExactPowers[fractionDigits];
  }
  char text[kPackedTextMax];
  return readReal(std::string_view(text, static_cast<size_t>(unpackNumber(digits, layout, text))));
}

int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept {
  if (digits <= kExactLimit - 64) {
    const auto value = static_cast<int64_t>(digits);
    return signOf(layout) == kSignMinus ? -value : value;
  }
  char text[kPackedTextMax];
  return readInteger(std::string_view(text, static_cast<size_t>(unpackNumber(digits, layout, text))));
}

}  // namespace corvalin::json
