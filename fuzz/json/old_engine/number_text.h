// Number texts: the text a number set by value is written with, and the lenient token readers
// of the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "old_engine/json_kind.h"

namespace corvalin::json_old {

// Plain decimal with a leading "-" when negative. `out` needs 21 code units; returns the length.
int formatInteger(int64_t value, char16_t* out) noexcept;
// printf "%.13g" with the exponent always written as a sign and three digits (1e+020), the same
// on every platform. `out` needs 32 code units; returns the length.
int formatReal(double value, char16_t* out) noexcept;

// Integer or Real when the token reads as a number (see the parser), nothing otherwise.
std::optional<JsonKind> numberKindOf(std::u16string_view token) noexcept;
int64_t parseIntegerText(std::u16string_view text) noexcept;
double parseRealText(std::u16string_view text) noexcept;

}  // namespace corvalin::json_old
