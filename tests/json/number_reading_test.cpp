// Number reading: the readers take integer steps while the digit steps are exact and the packed
// form of a token divides once; both must give, bit for bit, what the digit steps themselves give.
// The steps are written out below as plainly as they read, and every fast route is held against
// them on every short token and on random long ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/number_text.h"
#include "json/packed_number.h"

namespace corvalin::json {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The truncation toward zero of the steps; out of the int64 range it saturates, as the engine does.
int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// The integer steps: each digit makes the accumulator trunc(acc * 10 + code - 48) in doubles.
int64_t integerBySteps(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && static_cast<unsigned char>(text[k]) <= 32) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  int64_t acc = 0;
  for (; k < text.size() && isDigit(text[k]); ++k) {
    double step = static_cast<double>(acc) * 10;
    step = step + static_cast<double>(text[k]);
    step = step - 48;
    acc = truncated(step);
  }
  return truncated(negative ? -static_cast<double>(acc) : static_cast<double>(acc));
}

// The real steps: digits into m, fraction digits also into the scale s, value m * (-1 or 1) / s,
// then the exponent as a power of ten.
double realBySteps(std::string_view text) {
  size_t k = 0;
  const size_t n = text.size();
  while (k < n && static_cast<unsigned char>(text[k]) <= 32) ++k;
  const bool negative = k < n && text[k] == '-';
  if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
  double m = 0;
  double s = 1;
  for (; k < n && isDigit(text[k]); ++k) m = m * 10 + (text[k] - '0');
  if (k < n && text[k] == '.') {
    for (++k; k < n && isDigit(text[k]); ++k) {
      m = m * 10 + (text[k] - '0');
      s = s * 10;
    }
  }
  double value = m * (negative ? -1.0 : 1.0) / s;
  if (k < n && (text[k] == 'e' || text[k] == 'E')) {
    ++k;
    bool negativeExponent = false;
    if (k < n && (text[k] == '+' || text[k] == '-')) negativeExponent = text[k++] == '-';
    double x = 0;
    for (; k < n && isDigit(text[k]); ++k) x = x * 10 + (text[k] - '0');
    value = negativeExponent ? value / std::pow(10.0, x) : std::pow(10.0, x) * value;
  }
  return value;
}

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::u16string wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Every reader and, for a token of the packed shape, the packed form against the steps.
void expectAgreement(const std::string& token) {
  SCOPED_TRACE(token);
  const std::u16string wideToken = wide(token);
  const double real = realBySteps(token);
  const int64_t integer = integerBySteps(token);
  ASSERT_EQ(bitsOf(parseRealText(std::string_view(token))), bitsOf(real));
  ASSERT_EQ(bitsOf(parseRealText(std::u16string_view(wideToken))), bitsOf(real));
  ASSERT_EQ(parseIntegerText(std::string_view(token)), integer);
  ASSERT_EQ(parseIntegerText(std::u16string_view(wideToken)), integer);
  // The vector route (units readable in front, here digits that must not join the token) and the
  // one-unit route take and refuse the same tokens, with the same packed form.
  const std::u16string digitPadded = std::u16string(24, u'9') + wideToken;
  const PackedNumber byUnits = packNumber(wideToken, 0);
  const PackedNumber byVectors = packNumber(std::u16string_view(digitPadded).substr(24), 24);
  ASSERT_EQ(byVectors.kind, byUnits.kind);
  if (byUnits) {
    ASSERT_EQ(byVectors.digits, byUnits.digits);
    ASSERT_EQ(byVectors.layout, byUnits.layout);
  }
  // Half the tokens are read with nothing readable around them, half from inside a longer text.
  const std::u16string padded = std::u16string(32, u'[') + wideToken + std::u16string(64, u']');
  const bool fromPadded = token.size() % 2 == 0;
  const std::u16string_view source = fromPadded ? std::u16string_view(padded).substr(32, token.size()) : wideToken;
  const size_t behind = fromPadded ? 32 : 0;
  const PackedNumber packed = packNumber(source, behind);
  if (!packed) return;
  char text[kPackedTextRoom];
  ASSERT_EQ(std::string(text, static_cast<size_t>(unpackNumber(packed.digits, packed.layout, text))), token);
  ASSERT_EQ(packed.kind, token.find('.') == std::string::npos ? JsonKind::Integer : JsonKind::Real);
  ASSERT_EQ(bitsOf(realFromPacked(packed.digits, packed.layout)), bitsOf(real));
  if (packed.kind == JsonKind::Integer) {
    ASSERT_EQ(integerFromPacked(packed.digits, packed.layout), integer);
  }
}

TEST(NumberReading, EveryShortTokenAgreesWithTheSteps) {
  // Every token of up to five characters over the characters that matter to the readers.
  const std::string alphabet = "0123456789.-+e ";
  std::string token;
  for (size_t length = 1; length <= 5; ++length) {
    std::vector<size_t> at(length, 0);
    while (true) {
      token.clear();
      for (size_t k : at) token.push_back(alphabet[k]);
      expectAgreement(token);
      size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
}

TEST(NumberReading, PackedTokensAgreeAroundTheExactLimits) {
  // Digit values around 2^53, where the integer steps stop being exact, and around the values
  // from which the readers take one more step in doubles (the prefix before the last steps reaching
  // 2^53 / 10, less the largest digit or its code), with every place of the point; and fraction
  // lengths around 22, the last exact power of ten.
  const uint64_t limit = uint64_t{1} << 53;
  const uint64_t realPrefix = (limit - 9) / 10;
  const uint64_t integerPrefix = (limit - 64) / 10;
  for (const uint64_t around : {limit, realPrefix * 100, realPrefix * 1000, realPrefix * 10000, integerPrefix * 100,
                                integerPrefix * 1000, integerPrefix * 10000}) {
    for (uint64_t value = around - 300; value <= around + 300; ++value) {
      const std::string digits = std::to_string(value);
      for (size_t point = 0; point <= digits.size(); ++point) {
        const std::string withPoint = std::string(digits, 0, point).append(".").append(digits, point);
        expectAgreement(withPoint);
        expectAgreement(std::string("-").append(withPoint));
      }
      expectAgreement(digits);
      expectAgreement(std::string("-").append(digits));
    }
  }
  for (size_t zeros = 15; zeros <= 18; ++zeros) {
    for (int last = 0; last < 1000; ++last) {
      expectAgreement("0." + std::string(zeros, '0') + std::to_string(last));
      expectAgreement("9." + std::string(zeros, '9') + std::to_string(last));
    }
  }
}

TEST(NumberReading, RandomTokensAgreeWithTheSteps) {
  std::mt19937_64 random(20240611);
  const auto digitsOf = [&random](size_t count) {
    std::string digits;
    for (size_t k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + random() % 10));
    return digits;
  };
  for (int round = 0; round < 300000; ++round) {
    std::string token;
    switch (random() % 3) {
      case 0:
        token = "-";
        break;
      case 1:
        token = "+";
        break;
      default:
        break;
    }
    token += digitsOf(random() % 20);
    if (random() % 3 != 0) token.append(".").append(digitsOf(random() % 20));
    if (random() % 8 == 0)
      token.append(random() % 2 ? "e" : "E").append(random() % 2 ? "-" : "").append(digitsOf(random() % 4));
    expectAgreement(token);
  }
}

TEST(NumberReading, OnlyTheUsualShapeIsPacked) {
  for (const char* token :
       {"", "1e5", "1-2", "1.2.3", " 1", "1 ", "12345678901234567890", "--1", "0x1", ".1.", "+-1"}) {
    const std::u16string text = wide(token);
    EXPECT_FALSE(packNumber(text, 0)) << token;
  }
  for (const char* token : {"+", "-", ".", "-.", "5.", ".5", "007", "1234567890123456789", "-0.000000000000000001"}) {
    const std::u16string text = wide(token);
    EXPECT_TRUE(packNumber(text, 0)) << token;
  }
}

}  // namespace
}  // namespace corvalin::json
