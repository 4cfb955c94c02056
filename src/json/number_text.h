// Number texts: the text a number set by value is written with, the lenient token readers of the
// parser, and the packed form in which a parsed token is kept.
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

// The parser's digit steps. Each digit goes through double arithmetic, which is exact while the
// value stays below 2^53; the readers take integer steps there and double steps beyond, with the
// same result bit for bit.
int64_t parseIntegerText(std::u16string_view text) noexcept;
int64_t parseIntegerText(std::string_view text) noexcept;
double parseRealText(std::u16string_view text) noexcept;
double parseRealText(std::string_view text) noexcept;

// A token of the form [+-]digits[.digits] (each part may be empty, 19 digits at most), kept as the
// value of its digits and a layout word that restores it exactly.
struct PackedNumber {
  uint64_t digits;
  uint16_t layout;
  JsonKind kind;  // Real when the token has a point
};
bool packNumber(std::u16string_view token, PackedNumber& packed) noexcept;
constexpr int kPackedTextMax = 21;
int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept;  // returns the length
// What parseRealText and parseIntegerText give for the packed token.
double realFromPacked(uint64_t digits, uint16_t layout) noexcept;
int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept;

}  // namespace corvalin::json
