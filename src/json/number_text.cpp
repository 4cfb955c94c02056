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

int64_t truncateToInt64(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

namespace {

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

}  // namespace

int64_t parseIntegerText(std::u16string_view text) noexcept { return readInteger(text); }
int64_t parseIntegerText(std::string_view text) noexcept { return readInteger(text); }
double parseRealText(std::u16string_view text) noexcept { return readReal(text); }
double parseRealText(std::string_view text) noexcept { return readReal(text); }

}  // namespace corvalin::json
