#include "json/json_nesting.h"

namespace corvalin::json {

bool withinJsonNesting(std::u16string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (inString) {
      if (c == u'\\') {
        ++i;
      } else if (c == u'"') {
        inString = false;
      }
    } else if (c == u'"') {
      inString = true;
    } else if (c == u'[' || c == u'{') {
      if (++depth > limit) return false;
    } else if ((c == u']' || c == u'}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace corvalin::json
