#include "old_engine/key_collation.h"

namespace corvalin::json_old {

namespace {

bool isIgnoredInWords(char16_t c) { return c == u'-' || c == u'\''; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// The first-level weight: symbols, then digits, then letters without case, then everything else
// in code order.
unsigned primaryWeight(char16_t c) {
  if (isUpper(c)) return 0x20000u + (c - u'A' + u'a');
  if (isLower(c)) return 0x20000u + c;
  if (isDigit(c)) return 0x10000u + c;
  if (c < 0x80) return c;
  return 0x30000u + c;
}

template <typename Weigh>
int compareLevel(std::u16string_view a, std::u16string_view b, Weigh weigh) {
  size_t i = 0;
  size_t j = 0;
  while (true) {
    while (i < a.size() && isIgnoredInWords(a[i])) ++i;
    while (j < b.size() && isIgnoredInWords(b[j])) ++j;
    if (i == a.size() || j == b.size()) return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
    const unsigned wa = weigh(a[i++]);
    const unsigned wb = weigh(b[j++]);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
}

}  // namespace

int compareKeys(std::u16string_view a, std::u16string_view b) noexcept {
  if (int c = compareLevel(a, b, primaryWeight)) return c;
  // Then case: lower case first.
  if (int c = compareLevel(a, b, [](char16_t ch) { return isUpper(ch) ? 1u : 0u; })) return c;
  // Then the hyphens and apostrophes the word sort skipped, and any remaining difference.
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

}  // namespace corvalin::json_old
