// The packed form in which the parser keeps a number token of the usual shape: the value of its
// decimal digits (with a point and fewer than 19 digits, the point counts as a zero digit) and a
// layout word, from which the token, its double and its integer are made again exactly.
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
  JsonKind kind;  // Real when the token has a point, Integer without, Raw when it is none
  explicit operator bool() const { return kind != JsonKind::Raw; }
};

// The token packed, false when the whole token is not one. `behind` counts the code units that may
// be read before the token: with enough of them, vectors that end where it ends read it. Returned
// in two registers on x86-64: through a reference, parsing canada.json took 1.6 % more instructions.
PackedNumber packNumber(std::u16string_view token, size_t behind) noexcept;
// What `out` must have room for: a token has 21 units at most, but its digits are stored in whole
// blocks that may reach past its end.
constexpr int kPackedTextRoom = 32;
// The token again, as ASCII or UTF-16, at `out`; returns its length.
int unpackNumber(uint64_t digits, uint16_t layout, char* out) noexcept;
int unpackNumber(uint64_t digits, uint16_t layout, char16_t* out) noexcept;
// What parseRealText gives for the token, and parseIntegerText for a token without a point.
double realFromPacked(uint64_t digits, uint16_t layout) noexcept;
int64_t integerFromPacked(uint64_t digits, uint16_t layout) noexcept;

}  // namespace corvalin::json
