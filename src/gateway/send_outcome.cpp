#include "gateway/send_outcome.h"

#include <optional>
#include <string>

#include "json/json_nesting.h"
#include "os/codec.h"

namespace corvalin::gateway {

namespace {

// The JSON text grammar of JSON.parse (ECMAScript 5.1, 15.12.1) over the UTF-16 text the
// script engine is handed. It checks the whole text and keeps what "message" would read as.
class AnswerReader {
 public:
  explicit AnswerReader(std::u16string_view text) : text_(text) {}

  // True when the whole text is one JSON value.
  bool readDocument() {
    if (!value(Place::kTop, nullptr)) return false;
    skipWhite();
    return at_ == text_.size();
  }

  // The text of the top-level member "message" (the last one) when it reads as the text of
  // a string: a string, or an array of exactly one element that does. A value of any other
  // kind reads as a text with ASCII in it ("1", "true", "[object Object]", "a,b") or as the
  // empty text, neither of which can be the rate-limit text.
  const std::optional<std::u16string>& message() const { return message_; }

 private:
  enum class Place { kTop, kInside };

  void skipWhite() {
    while (at_ < text_.size()) {
      const char16_t c = text_[at_];
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') return;
      ++at_;
    }
  }
  bool take(char16_t c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool word(std::u16string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
  static int hexValue(char16_t c) {
    if (isDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }
  size_t digits() {
    const size_t start = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    return at_ - start;
  }

  bool number() {
    take(u'-');
    if (!take(u'0') && digits() == 0) return false;
    if (take(u'.') && digits() == 0) return false;
    if (take(u'e') || take(u'E')) {
      if (!take(u'+')) take(u'-');
      if (digits() == 0) return false;
    }
    return true;
  }

  // A string at `at_`; its decoded text goes to `out` when there is one.
  bool string(std::u16string* out) {
    if (!take(u'"')) return false;
    for (;;) {
      if (at_ >= text_.size()) return false;
      const char16_t c = text_[at_++];
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        if (out) out->push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char16_t e = text_[at_++];
      char16_t decoded = 0;
      switch (e) {
        case u'"':
        case u'\\':
        case u'/':
          decoded = e;
          break;
        case u'b':
          decoded = u'\b';
          break;
        case u'f':
          decoded = u'\f';
          break;
        case u'n':
          decoded = u'\n';
          break;
        case u'r':
          decoded = u'\r';
          break;
        case u't':
          decoded = u'\t';
          break;
        case u'u':
          for (int i = 0; i < 4; ++i) {
            const int digit = at_ < text_.size() ? hexValue(text_[at_++]) : -1;
            if (digit < 0) return false;
            decoded = static_cast<char16_t>(decoded * 16 + digit);
          }
          break;
        default:
          return false;
      }
      if (out) out->push_back(decoded);
    }
  }

  // A value; `asText`, when given, receives the text the value reads as if it reads as the
  // text of a string (see message()).
  bool value(Place place, std::optional<std::u16string>* asText) {
    skipWhite();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case u'{':
        return object(place);
      case u'[':
        return array(asText);
      case u'"': {
        std::u16string text;
        if (!string(asText ? &text : nullptr)) return false;
        if (asText) *asText = std::move(text);
        return true;
      }
      case u't':
        return word(u"true");
      case u'f':
        return word(u"false");
      case u'n':
        return word(u"null");
      default:
        return number();
    }
  }

  bool array(std::optional<std::u16string>* asText) {
    ++at_;
    skipWhite();
    if (take(u']')) return true;
    std::optional<std::u16string> first;
    for (size_t count = 0;; ++count) {
      if (!value(Place::kInside, count == 0 ? &first : nullptr)) return false;
      skipWhite();
      if (take(u']')) {
        if (asText && count == 0) *asText = std::move(first);
        return true;
      }
      if (!take(u',')) return false;
    }
  }

  bool object(Place place) {
    ++at_;
    skipWhite();
    if (take(u'}')) return true;
    for (;;) {
      skipWhite();
      std::u16string key;
      if (!string(place == Place::kTop ? &key : nullptr)) return false;
      skipWhite();
      if (!take(u':')) return false;
      if (place == Place::kTop && key == u"message") {
        message_.reset();  // a later member of the name replaces an earlier one
        if (!value(Place::kInside, &message_)) return false;
      } else if (!value(Place::kInside, nullptr)) {
        return false;
      }
      skipWhite();
      if (take(u'}')) return true;
      if (!take(u',')) return false;
    }
  }

  std::u16string_view text_;
  size_t at_ = 0;
  std::optional<std::u16string> message_;
};

}  // namespace

bool isRateLimitAnswer(std::string_view answer) {
  // Converted as the script reader converts what it is handed; a text too deep for its
  // engines is refused unread there, and so it is no refusal here either.
  const std::u16string wide = os::toWide(answer);
  if (!json::withinJsonNesting(wide)) return false;
  AnswerReader reader(wide);
  if (!reader.readDocument() || !reader.message()) return false;
  // The reader's text comes back with the backslash placeholder as a backslash, converted
  // back to code page 936, where it is compared.
  std::u16string text = *reader.message();
  for (char16_t& c : text)
    if (c == u'\u2400') c = u'\\';
  return os::fromWide(text) == kRateLimitMessage;
}

}  // namespace corvalin::gateway
