// The locale-aware comparison that orders member keys: the system's word sort on Windows, a word
// sort with the same rules elsewhere (letters compare without case first, lower case before upper
// case only between otherwise equal keys, hyphens and apostrophes count last).
#pragma once

#include <string_view>

namespace corvalin::json_old {

// Negative, zero or positive. Both texts are NUL-terminated views.
int compareKeys(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace corvalin::json_old
