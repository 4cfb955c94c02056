#include "old_engine/json_parser.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "old_engine/number_text.h"

namespace corvalin::json_old {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool isTrimmed(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == u' '; }

std::u16string_view trimToken(std::u16string_view token) {
  size_t begin = 0;
  size_t end = token.size();
  while (begin < end && isTrimmed(token[begin])) ++begin;
  while (end > begin && isTrimmed(token[end - 1])) --end;
  return token.substr(begin, end - begin);
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Resolves the backslash escapes of a key or a quoted string. Returns `text` itself when there is
// nothing to resolve, else a view of `scratch`. A \u escape that is not followed by four hex
// digits inside the token is left as it stands.
std::u16string_view unescapeText(std::u16string_view text, bool decodeUnicode, std::u16string& scratch) {
  size_t slash = text.find(u'\\');
  if (slash == std::u16string_view::npos) return text;
  scratch.assign(text.data(), slash);
  for (size_t k = slash; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c != u'\\' || k + 1 >= text.size()) {
      scratch.push_back(c);
      continue;
    }
    const char16_t next = text[k + 1];
    switch (next) {
      case u'\\':
      case u'/':
      case u'"':
        scratch.push_back(next);
        ++k;
        continue;
      case u'b':
        scratch.push_back(u'\b');
        ++k;
        continue;
      case u't':
        scratch.push_back(u'\t');
        ++k;
        continue;
      case u'n':
        scratch.push_back(u'\n');
        ++k;
        continue;
      case u'r':
        scratch.push_back(u'\r');
        ++k;
        continue;
      case u'f':
        scratch.push_back(u'\f');
        ++k;
        continue;
      case u'u':
        if (decodeUnicode && k + 5 < text.size()) {
          int v = 0;
          bool ok = true;
          for (size_t d = k + 2; d < k + 6; ++d) {
            const int h = hexValue(text[d]);
            ok = ok && h >= 0;
            v = v * 16 + (h < 0 ? 0 : h);
          }
          if (ok) {
            scratch.push_back(static_cast<char16_t>(v));
            k += 5;
            continue;
          }
        }
        break;
      default:
        break;
    }
    scratch.push_back(c);  // an escape we do not resolve stays as written
  }
  return scratch;
}

class Scanner {
 public:
  Scanner(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode, bool fragment)
      : target_(target), text_(text), length_(length), decodeUnicode_(decodeUnicode), fragment_(fragment) {}

  int32_t run();

 private:
  JsonNode* lookUpTop() {
    lastTop_ = stack_.empty() ? nullptr : stack_.back();
    return lastTop_;
  }
  void pop() {
    // Closing more containers than were opened pops nothing and leaves the last top alone.
    if (stack_.empty()) return;
    lastTop_ = stack_.back();
    stack_.pop_back();
  }
  std::u16string_view range(size_t start, size_t end) const {
    if (start > length_) start = length_;
    if (end > length_) end = length_;
    if (end < start) end = start;
    return {text_ + start, end - start};
  }
  std::u16string_view pendingKey(bool trim) {
    std::u16string_view key = range(keyStart_, keyStart_ + keyLength_);
    return unescapeText(trim ? trimToken(key) : key, decodeUnicode_, keyScratch_);
  }

  int32_t openObject(size_t i);
  int32_t openArray(size_t i);
  int32_t quote(size_t i, char16_t ch, bool& stop);
  int32_t colon(size_t i);
  int32_t comma(size_t i);
  int32_t closeArray(size_t i);
  int32_t closeObject(size_t i);
  int32_t commitValue(size_t i, bool asElement);
  void readBareScalar();

  JsonNode* target_;
  const char16_t* text_;
  size_t length_;
  bool decodeUnicode_;
  bool fragment_;

  std::vector<JsonNode*> stack_;  // open containers, innermost last
  JsonNode* lastTop_ = nullptr;
  char16_t openQuote_ = 0;
  size_t keyStart_ = kNone;
  size_t keyLength_ = 0;
  bool keyQuoted_ = false;  // the pending key was closed by a quote, so its length is measured
  size_t valueStart_ = kNone;
  size_t valueLength_ = 0;
  bool afterColon_ = false;
  bool quotedValue_ = false;
  std::u16string keyScratch_;
  std::u16string valueScratch_;
};

// What a code unit means to the scan: 1 starts a rule outside a string, 2 also matters inside one
// (quotes and the backslash), 3 ends the text (NUL). Everything else is skipped over.
constexpr uint8_t kOutside = 1;
constexpr uint8_t kInside = 2;
constexpr uint8_t kEnd = 3;

struct CodeUnitClasses {
  uint8_t of[128] = {};
  constexpr CodeUnitClasses() {
    for (char c : {'{', '}', '[', ']', ':', ','}) of[static_cast<unsigned char>(c)] = kOutside;
    for (char c : {'"', '\'', '\\'}) of[static_cast<unsigned char>(c)] = kInside;
    of[0] = kEnd;
  }
};
constexpr CodeUnitClasses kClasses;

inline uint8_t classOf(char16_t c) { return c < 128 ? kClasses.of[c] : 0; }

// The index of the next code unit from `i` that matters inside a string (a quote, the backslash or
// NUL), or `length`.
size_t skipInString(const char16_t* text, size_t i, size_t length) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi16('"');
  const __m128i apostrophe = _mm_set1_epi16('\'');
  const __m128i backslash = _mm_set1_epi16('\\');
  const __m128i nul = _mm_setzero_si128();
  for (; i + 8 <= length; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, apostrophe)),
                                     _mm_or_si128(_mm_cmpeq_epi16(units, backslash), _mm_cmpeq_epi16(units, nul)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  while (i < length && classOf(text[i]) < kInside) ++i;
  return i;
}

int32_t Scanner::run() {
  stack_.reserve(16);
  int32_t code = kParseOk;
  for (size_t i = 0; code == kParseOk; ++i) {
    if (openQuote_) {
      i = skipInString(text_, i, length_);
    } else {
      while (i < length_ && classOf(text_[i]) == 0) ++i;
    }
    if (i >= length_ || text_[i] == 0) {
      length_ = i < length_ ? i : length_;  // the text ends at its first NUL
      if (!lastTop_ && !fragment_) readBareScalar();
      break;
    }
    const char16_t ch = text_[i];
    if (ch == u'\\') {
      if (i + 1 < length_ && (text_[i + 1] == u'"' || text_[i + 1] == u'\'' || text_[i + 1] == u'\\')) ++i;
      continue;
    }
    if (ch == u'"' || ch == u'\'') {
      bool stop = false;
      code = quote(i, ch, stop);
      if (stop) break;
      continue;
    }
    switch (ch) {
      case u'{':
        code = openObject(i);
        break;
      case u'[':
        code = openArray(i);
        break;
      case u':':
        code = colon(i);
        break;
      case u',':
        code = comma(i);
        break;
      case u']':
        code = closeArray(i);
        break;
      case u'}':
        code = closeObject(i);
        break;
      default:
        break;
    }
  }
  if (code == kParseOk && !stack_.empty()) code = kParseNoContainer;
  stack_.clear();
  if (code != kParseOk) emptyValue(target_);
  return code;
}

int32_t Scanner::openObject(size_t i) {
  JsonNode* top = lookUpTop();
  const bool nested = top != nullptr;
  bool member = false;
  if (!top) {
    stack_.push_back(target_);
    if (!makeObject(target_)) return kParseOutOfMemory;
  } else if (top->kind == JsonKind::Array) {
    JsonNode* node = newObjectNode(top->heap);
    if (!node) return kParseOutOfMemory;
    if (!appendElement(top, node)) {
      release(node);
      return kParseInsertFailed;
    }
    stack_.push_back(node);
  } else {
    if (keyStart_ == kNone || (!fragment_ && keyLength_ == 0)) return kParseMissingKey;
    JsonNode* node = newObjectNode(top->heap);
    if (!node) return kParseOutOfMemory;
    if (!putMember(top, pendingKey(!fragment_), node)) {
      release(node);
      return kParseInsertFailed;
    }
    stack_.push_back(node);
    member = true;
  }
  afterColon_ = false;
  quotedValue_ = false;
  if (!fragment_) {
    valueLength_ = 0;
    keyLength_ = 0;
    keyQuoted_ = false;
    valueStart_ = kNone;
    keyStart_ = i + 1;
  } else if (nested) {
    valueStart_ = kNone;
    keyStart_ = kNone;
    if (member) {
      keyLength_ = 0;
      keyQuoted_ = false;
    }
  }
  return kParseOk;
}

int32_t Scanner::openArray(size_t i) {
  JsonNode* top = lookUpTop();
  if (!top) {
    stack_.push_back(target_);
    if (!makeArray(target_)) return kParseOutOfMemory;
  } else if (top->kind == JsonKind::Array) {
    JsonNode* node = newArrayNode(top->heap);
    if (!node) return kParseOutOfMemory;
    if (!appendElement(top, node)) {
      release(node);
      return kParseInsertFailed;
    }
    stack_.push_back(node);
  } else {
    if (keyStart_ == kNone) return kParseMissingKey;
    JsonNode* node = newArrayNode(top->heap);
    if (!node) return kParseOutOfMemory;
    if (!putMember(top, pendingKey(!fragment_), node)) {
      release(node);
      return kParseInsertFailed;
    }
    stack_.push_back(node);
  }
  afterColon_ = false;
  quotedValue_ = false;
  valueStart_ = i + 1;
  if (!fragment_) {
    valueLength_ = 0;
    keyLength_ = 0;
    keyQuoted_ = false;
    keyStart_ = kNone;
  }
  return kParseOk;
}

int32_t Scanner::quote(size_t i, char16_t ch, bool& stop) {
  JsonNode* top = lookUpTop();
  if (!top) {
    if (fragment_) return kParseNoContainer;
    if (!openQuote_) {
      openQuote_ = ch;
      keyStart_ = i + 1;
      valueLength_ = 0;
      keyLength_ = 0;
      keyQuoted_ = false;
      valueStart_ = kNone;
    } else if (ch == openQuote_) {
      // A document that is a bare string: taken exactly as it stands, the rest ignored.
      setString(target_, range(keyStart_, i));
      stop = true;
    }
    return kParseOk;
  }
  if (top->kind == JsonKind::Object && !afterColon_) {
    if (!openQuote_) {
      openQuote_ = ch;
      keyStart_ = i + 1;
      if (!fragment_) {
        keyLength_ = 0;
        valueLength_ = 0;
        valueStart_ = kNone;
      }
      keyQuoted_ = false;
    } else if (ch == openQuote_) {
      keyLength_ = i - keyStart_;
      keyQuoted_ = true;
      openQuote_ = 0;
    }
    return kParseOk;
  }
  quotedValue_ = true;
  if (!openQuote_) {
    openQuote_ = ch;
    valueStart_ = i + 1;
  } else if (ch == openQuote_) {
    valueLength_ = i - valueStart_;
    openQuote_ = 0;
  }
  return kParseOk;
}

int32_t Scanner::colon(size_t i) {
  if (!fragment_ && keyStart_ == kNone) return kParseMissingKey;
  JsonNode* top = lookUpTop();
  if (!top) return kParseNoContainer;
  if (top->kind == JsonKind::Array) return kParseColonInArray;
  afterColon_ = true;
  valueStart_ = i + 1;
  // An unquoted key runs from its start up to the colon; it is trimmed when it is used.
  if (!fragment_ && keyLength_ == 0 && !keyQuoted_) keyLength_ = i - keyStart_;
  return kParseOk;
}

int32_t Scanner::comma(size_t i) {
  JsonNode* top = lookUpTop();
  if (!top) return kParseNoContainer;
  if (valueStart_ == kNone) {
    valueStart_ = i + 1;
    if (!fragment_) {
      keyStart_ = top->kind == JsonKind::Object ? i + 1 : kNone;
      keyLength_ = 0;
      keyQuoted_ = false;
    }
    return kParseOk;
  }
  const int32_t code = commitValue(i, top->kind == JsonKind::Array);
  if (code != kParseOk) return code;
  valueStart_ = i + 1;
  afterColon_ = false;
  quotedValue_ = false;
  if (!fragment_) {
    keyStart_ = i + 1;
    keyLength_ = 0;
    keyQuoted_ = false;
  }
  return kParseOk;
}

int32_t Scanner::closeArray(size_t i) {
  if (valueStart_ == kNone) {
    pop();
    return kParseOk;
  }
  if (!quotedValue_) {
    bool blank = true;
    for (size_t k = valueStart_; k < i && blank; ++k) blank = text_[k] <= 32;
    if (blank && valueStart_ > 0 && valueStart_ <= length_ && text_[valueStart_ - 1] != u'[') {
      return kParseEmptyElement;
    }
  }
  const int32_t code = commitValue(i, true);
  if (code != kParseOk) return code;
  pop();
  afterColon_ = false;
  keyStart_ = kNone;
  keyLength_ = 0;
  keyQuoted_ = false;
  valueStart_ = kNone;
  valueLength_ = 0;
  quotedValue_ = false;
  return kParseOk;
}

int32_t Scanner::closeObject(size_t i) {
  if (valueStart_ == kNone) {
    pop();
    return kParseOk;
  }
  const int32_t code = commitValue(i, false);
  if (code != kParseOk) return code;
  pop();
  afterColon_ = false;
  keyStart_ = kNone;
  valueStart_ = kNone;
  quotedValue_ = false;
  return kParseOk;
}

int32_t Scanner::commitValue(size_t i, bool asElement) {
  const std::u16string_view token =
      quotedValue_ ? range(valueStart_, std::min(valueStart_ + valueLength_, i)) : trimToken(range(valueStart_, i));
  if (asElement && !quotedValue_ && token.empty()) return kParseOk;
  std::u16string_view key;
  if (!asElement) {
    if (keyStart_ == kNone) return kParseMissingKey;
    key = pendingKey(true);
  }
  JsonNode* top = lookUpTop();
  if (!top) return kParseNoContainer;
  JsonNode* node = nullptr;
  if (quotedValue_) {
    node = newStringNode(top->heap, unescapeText(token, decodeUnicode_, valueScratch_));
  } else if (token == u"null") {
    node = newNullNode(top->heap);
  } else if (token == u"true" || token == u"false") {
    node = newBooleanNode(top->heap, token == u"true");
  } else if (const auto kind = numberKindOf(token)) {
    node = *kind == JsonKind::Real ? newNumberNode(top->heap, *kind, 0, parseRealText(token), token)
                                   : newNumberNode(top->heap, *kind, parseIntegerText(token), 0, token);
  } else {
    node = newRawNode(top->heap, token);
  }
  if (!node) return kParseOutOfMemory;
  const bool inserted = asElement ? appendElement(top, node) : putMember(top, key, node);
  if (!inserted) {
    release(node);
    return kParseInsertFailed;
  }
  return kParseOk;
}

void Scanner::readBareScalar() {
  const std::u16string_view token = trimToken(range(0, length_));
  if (token == u"null") {
    setNull(target_);
  } else if (token == u"true" || token == u"false") {
    setBoolean(target_, token == u"true");
  } else if (const auto kind = numberKindOf(token)) {
    if (*kind == JsonKind::Real) {
      setReal(target_, parseRealText(token));
    } else {
      setInteger(target_, parseIntegerText(token));
    }
  } else {
    setRaw(target_, token);
  }
}

int32_t scan(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode, bool fragment) noexcept {
  if (!target || !text) return kParseNoInput;
  if (length == 0 || text[0] == 0) return kParseOk;
  emptyValue(target);
  try {
    Scanner scanner(target, text, length, decodeUnicode, fragment);
    return scanner.run();
  } catch (const std::bad_alloc&) {
    emptyValue(target);
    return kParseOutOfMemory;
  }
}

}  // namespace

int32_t parseDocument(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept {
  return scan(target, text, length, decodeUnicode, false);
}

int32_t parseFragment(JsonNode* target, const char16_t* text, size_t length, bool decodeUnicode) noexcept {
  return scan(target, text, length, decodeUnicode, true);
}

}  // namespace corvalin::json_old
