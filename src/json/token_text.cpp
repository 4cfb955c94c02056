#include "json/token_text.h"

#include "os/unit_vectors.h"

namespace corvalin::json {

namespace {

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code unit a \u escape at `k` stands for, or -1 when four hex digits do not follow inside
// the text.
int unicodeEscape(std::u16string_view text, size_t k) {
  if (k + 5 >= text.size()) return -1;
  int value = 0;
  for (size_t d = k + 2; d < k + 6; ++d) {
    const int h = hexValue(text[d]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

}  // namespace

std::u16string_view unescapeText(std::u16string_view text, bool decodeUnicode, std::u16string& scratch) {
  // Eight units at a time (one at a time, parsing twitter.json, whose links escape every slash,
  // took 1.1 % more instructions).
  size_t slash = vec::findUnit<u'\\'>(text, 0);
  if (slash == text.size()) return text;
  scratch.clear();
  size_t runStart = 0;
  for (; slash < text.size(); slash = vec::findUnit<u'\\'>(text, slash)) {
    if (slash + 1 >= text.size()) break;  // a backslash that ends the text stays as it is
    char16_t resolved = 0;
    size_t consumed = 2;
    switch (const char16_t next = text[slash + 1]) {
      case u'\\':
      case u'/':
      case u'"':
        resolved = next;
        break;
      case u'b':
        resolved = u'\b';
        break;
      case u't':
        resolved = u'\t';
        break;
      case u'n':
        resolved = u'\n';
        break;
      case u'r':
        resolved = u'\r';
        break;
      case u'f':
        resolved = u'\f';
        break;
      case u'u':
        if (const int unit = decodeUnicode ? unicodeEscape(text, slash) : -1; unit >= 0) {
          resolved = static_cast<char16_t>(unit);
          consumed = 6;
          break;
        }
        [[fallthrough]];
      default:
        // An escape we do not resolve stays as written; the search goes on after its backslash.
        ++slash;
        continue;
    }
    scratch.append(text.data() + runStart, slash - runStart);
    scratch.push_back(resolved);
    slash += consumed;
    runStart = slash;
  }
  scratch.append(text.data() + runStart, text.size() - runStart);
  return scratch;
}

}  // namespace corvalin::json
