#include "json/number_text.h"

#include <cmath>
#include <cstdio>

namespace corvalin::json {

int formatInteger(int64_t value, char16_t* out) noexcept {
  char16_t digits[20];
  int n = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (value < 0) out[length++] = u'-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

int formatReal(double value, char16_t* out) noexcept {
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
    out[length++] = static_cast<char16_t>(*p);
    if (*p != 'e') continue;
    // The C runtimes differ in exponent width; ours is always three digits.
    ++p;
    out[length++] = static_cast<char16_t>(*p);  // the sign
    const char* digits = p + 1;
    int count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') ++count;
    for (int pad = count; pad < 3; ++pad) out[length++] = u'0';
    for (int k = 0; k < count; ++k) out[length++] = static_cast<char16_t>(digits[k]);
    break;
  }
  return length;
}

std::optional<JsonKind> numberKindOf(std::u16string_view token) noexcept {
  if (token.empty()) return std::nullopt;
  int points = 0;
  int exponents = 0;
  int innerSigns = 0;
  for (size_t k = 0; k < token.size(); ++k) {
    const char16_t c = token[k];
    if (c <= 32) continue;
    const bool digit = c >= u'0' && c <= u'9';
    if (k == 0) {
      if (!digit && c != u'+' && c != u'-' && c != u'.') return std::nullopt;
      if (c == u'.') ++points;
      continue;
    }
    if (digit) continue;
    if (c == u'.') {
      ++points;
    } else if (c == u'e' || c == u'E') {
      ++exponents;
    } else if (c == u'+' || c == u'-') {
      ++innerSigns;
    } else {
      return std::nullopt;
    }
    if (points > 1 || exponents > 1 || innerSigns > 1) return std::nullopt;
  }
  return points == 1 || exponents == 1 || innerSigns == 1 ? JsonKind::Real : JsonKind::Integer;
}

namespace {

// Truncation toward zero that saturates where the double leaves the int64 range.
int64_t truncateToInt64(double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

}  // namespace

int64_t parseIntegerText(std::u16string_view text) noexcept {
  size_t k = 0;
  while (k < text.size() && text[k] <= 32) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) negative = text[k++] == u'-';
  // Each digit step is carried out in double precision, so the value is exact only below 2^53.
  int64_t acc = 0;
  for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9'; ++k) {
    acc = truncateToInt64(static_cast<double>(acc) * 10.0 + static_cast<double>(text[k]) - 48.0);
  }
  return truncateToInt64(negative ? -static_cast<double>(acc) : static_cast<double>(acc));
}

double parseRealText(std::u16string_view text) noexcept {
  size_t k = 0;
  const size_t n = text.size();
  while (k < n && text[k] <= 32) ++k;
  const bool negative = k < n && text[k] == u'-';
  if (k < n && (text[k] == u'+' || text[k] == u'-')) ++k;
  double mantissa = 0;
  double scale = 1;
  for (; k < n && text[k] >= u'0' && text[k] <= u'9'; ++k) mantissa = mantissa * 10 + (text[k] - u'0');
  if (k < n && text[k] == u'.') {
    for (++k; k < n && text[k] >= u'0' && text[k] <= u'9'; ++k) {
      mantissa = mantissa * 10 + (text[k] - u'0');
      scale *= 10;
    }
  }
  double value = mantissa * (negative ? -1.0 : 1.0) / scale;
  if (k < n && (text[k] == u'e' || text[k] == u'E')) {
    ++k;
    bool negativeExponent = false;
    if (k < n && (text[k] == u'+' || text[k] == u'-')) negativeExponent = text[k++] == u'-';
    double exponent = 0;
    for (; k < n && text[k] >= u'0' && text[k] <= u'9'; ++k) exponent = exponent * 10 + (text[k] - u'0');
    const double power = std::pow(10.0, exponent);
    value = negativeExponent ? value / power : power * value;
  }
  return value;
}

}  // namespace corvalin::json
