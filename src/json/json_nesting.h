// How deep a JSON text nests, found without recursion, so that a text too deep for a script
// engine's reader (which recurses once per level and can exhaust the thread's stack while
// building or freeing the document) is refused before an engine sees it. The script reader
// and the gateway's reading of a send's answer share the rule, so they refuse the same texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalin::json {

inline constexpr size_t kJsonNestingLimit = 512;

// True when no "[" or "{" outside a string opens more than `limit` levels. Strings are
// skipped with their escapes; the text is not otherwise checked, and a closing bracket
// without an opener counts for nothing.
bool withinJsonNesting(std::u16string_view text, size_t limit = kJsonNestingLimit);

}  // namespace corvalin::json
