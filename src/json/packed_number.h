// The packed form in which the parser keeps a number token of the usual shape: the value of its
// decimal digits and a layout word, from which the token, its double and its integer are made
// again exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_kind.h"

namespace corvalin::json {

// A token of the form [+-]digits[.digits], each part possibly empty, with 19 digits at most.
struct PackedNumber {
  uint64_t digits;
  uint16_t layout;
  JsonKind kind;  // Real when the token has a point
};

// The number of that shape that `units` start with: its length in code units, or 0 when they
// start with none or it has more than 19 digits. `behind` and `readable` count the code units
// that may be read before `units` and from them on: with enough of both, vectors read the digits.
size_t readPackedNumber(const char16_t* units, size_t behind, size_t readable, PackedNumber& packed) noexcept;
// Whether the whole token is one.
bool packNumber(std::u16string_view token, size_t behind, size_t readable, PackedNumber& packed) noexcept;
constexpr int kPackedTextMax = 21;
// The token again, as ASCII or UTF-16; returns its length.
int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept;
int unpackNumber(uint64_t digits, uint16_t layout, char16_t* out) noexcept;
// What parseRealText gives for the token, and parseIntegerText for a token without a point.
double realFromPacked(uint64_t digits, uint16_t layout) noexcept;
int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept;

}  // namespace corvalin::json
