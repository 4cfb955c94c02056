// Number texts: the text a number set by value is written with, and the lenient token readers of
// the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "json/json_kind.h"

namespace corvalin::json {

// Plain decimal with a leading "-" when negative. `out` needs 21 bytes; returns the length.
int formatInteger(int64_t value, char* out) noexcept;
// printf "%.13g" with the exponent always written as a sign and three digits (1e+020), the same
// on every platform. `out` needs 32 bytes; returns the length.
int formatReal(double value, char* out) noexcept;

// Integer or Real when the token reads as a number (see the parser), nothing otherwise.
std::optional<JsonKind> numberKindOf(std::u16string_view token) noexcept;

// Doubles hold every integer below 2^53 exactly, and the powers of ten up to 10^22, which the
// repeated products of ten also reach exactly.
inline constexpr uint64_t kExactLimit = uint64_t{1} << 53;
inline constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kLargestExactPower = 22;

// Truncation toward zero that saturates where the double leaves the int64 range.
int64_t truncateToInt64(double value) noexcept;

// The parser's digit steps. Each digit goes through double arithmetic, which is exact while the
// value stays below 2^53; the readers take integer steps there and double steps beyond, with the
// same result bit for bit.
int64_t parseIntegerText(std::u16string_view text) noexcept;
int64_t parseIntegerText(std::string_view text) noexcept;
double parseRealText(std::u16string_view text) noexcept;
double parseRealText(std::string_view text) noexcept;

}  // namespace corvalin::json
