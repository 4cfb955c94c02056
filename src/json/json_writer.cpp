#include "json/json_writer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "json/escapes.h"
#include "json/packed_number.h"
#include "os/unit_vectors.h"

namespace corvalin::json {

namespace {

// Copies a few code units without a call; the writer's pieces are mostly short.
inline void copyUnits(char16_t* to, const char16_t* from, size_t n) {
  if (n < 4) {
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
  } else if (n <= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 4, from + n - 4, 8);
  } else if (n <= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 8, from + n - 8, 16);
  } else {
    std::memcpy(to, from, n * sizeof(char16_t));
  }
}

// The growable UTF-16 buffer the text is written into. Once an append cannot get room, every
// later one is dropped too and the text is empty: a part of the text is never given as all of it.
class TextBuilder {
 public:
  TextBuilder() = default;
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;
  ~TextBuilder() { std::free(buffer_); }

  void put(char16_t c) {
    if (room(1)) buffer_[size_++] = c;
  }
  void put(const char16_t* text, size_t n) {
    if (n == 0 || !room(n)) return;
    copyUnits(buffer_ + size_, text, n);
    size_ += n;
  }
  void put(std::u16string_view text) { put(text.data(), text.size()); }
  template <size_t N>
  void put(const char16_t (&literal)[N]) {
    if (!room(N - 1)) return;
    for (size_t k = 0; k + 1 < N; ++k) buffer_[size_++] = literal[k];
  }
  void putAscii(std::string_view text) {
    if (text.empty() || !room(text.size())) return;
    for (char c : text) buffer_[size_++] = static_cast<char16_t>(c);
  }
  void repeat(char16_t c, size_t n) {
    if (!room(n)) return;
    for (size_t k = 0; k < n; ++k) buffer_[size_++] = c;
  }
  // Room for `n` code units to be written in place and then counted with `wrote`, or null.
  char16_t* space(size_t n) { return room(n) ? buffer_ + size_ : nullptr; }
  void wrote(size_t n) { size_ += n; }
  // A growing buffer is moved by the C heap (often without copying); the text is copied once.
  std::u16string text() const {
    if (failed_) return {};
    return std::u16string(buffer_ ? buffer_ : u"", size_);
  }

 private:
  bool room(size_t n) { return !failed_ && (capacity_ - size_ >= n || grow(n)); }
  bool grow(size_t n) {
    const size_t capacity = capacity_ * 2 + n + 256;
    auto* buffer = static_cast<char16_t*>(std::realloc(buffer_, capacity * sizeof(char16_t)));
    if (!buffer) {
      failed_ = true;
      return false;
    }
    buffer_ = buffer;
    capacity_ = capacity;
    return true;
  }

  char16_t* buffer_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool failed_ = false;
};

// The length of the leading run of `text` that needs no escape.
size_t plainRun(const char16_t* text, size_t size) {
  size_t k = 0;
  // Eight code units at a time: a run ends at a quote, slash, backslash or a code unit below 14.
  for (; k + 8 <= size; k += 8) {
    if (vec::maskOfUnits<u'"', u'/', u'\\'>(vec::units8(text + k), 14) != 0) break;
  }
  for (; k < size; ++k) {
    const char16_t c = text[k];
    if (escapeLetterOf(c) != 0) break;
  }
  return k;
}

void putEscaped(TextBuilder& out, std::u16string_view text) {
  const char16_t* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    const size_t run = plainRun(data, size);
    out.put(data, run);
    if (run == size) break;
    const char16_t pair[2] = {u'\\', escapeLetterOf(data[run])};
    out.put(pair, 2);
    data += run + 1;
    size -= run + 1;
  }
}

class Writer {
 public:
  Writer(TextBuilder& out, bool pretty, bool escape) : out_(out), pretty_(pretty), escape_(escape) {}

  void write(const JsonNode* root);

 private:
  struct Frame {
    const JsonNode* container;
    int32_t next;
    int32_t count;
    bool afterMember;
  };

  void text(std::u16string_view t) {
    if (escape_) {
      putEscaped(out_, t);
    } else {
      out_.put(t);
    }
  }
  void indent() {
    if (pretty_ && depth_ > 0) out_.repeat(u'\t', static_cast<size_t>(depth_));
  }
  void value(const JsonNode* node);
  bool stepArray(Frame& frame);
  bool stepObject(Frame& frame);

  TextBuilder& out_;
  bool pretty_;
  bool escape_;
  int depth_ = 0;            // raised by every open Array and Object
  std::vector<Frame> open_;  // containers being written, innermost last
};

void Writer::value(const JsonNode* node) {
  switch (node->kind) {
    case JsonKind::Null:
      out_.put(u"null");
      break;
    case JsonKind::Real:
    case JsonKind::Integer:
      if ((node->flags & (kDigitsNumber | kHasTextForm)) == (kDigitsNumber | kHasTextForm)) {
        if (char16_t* out = out_.space(kPackedTextRoom)) {
          out_.wrote(static_cast<size_t>(unpackNumber(node->value.digits, node->aux, out)));
        }
        break;
      }
      [[fallthrough]];
    case JsonKind::Raw: {
      TextForm form;
      textFormOf(node, form);
      out_.putAscii(form.ascii);
      out_.put(form.wide);
      break;
    }
    case JsonKind::Boolean:
      if (node->value.boolean) {
        out_.put(u"true");
      } else {
        out_.put(u"false");
      }
      break;
    case JsonKind::String:
      out_.put(u'"');
      text(viewOf(node->value.string));
      out_.put(u'"');
      break;
    case JsonKind::Array:
      if (!hasContainer(node)) break;
      out_.put(u'[');
      ++depth_;
      open_.push_back({node, 0, childCount(node), false});
      break;
    case JsonKind::Object:
      if (!hasContainer(node)) break;
      out_.put(u'{');
      if (pretty_) out_.put(u"\r\n");
      ++depth_;
      open_.push_back({node, 0, childCount(node), false});
      break;
  }
}

// Writes the next element, or closes the Array; false when the Array is done.
bool Writer::stepArray(Frame& frame) {
  if (frame.next >= frame.count) {
    --depth_;
    out_.put(u']');
    return false;
  }
  if (frame.next > 0) out_.put(u',');
  const JsonNode* element = childAtIndex(frame.container, frame.next++);
  value(element);  // may open a frame: `frame` is not used after this
  return true;
}

bool Writer::stepObject(Frame& frame) {
  if (frame.afterMember) {
    if (frame.next < frame.count) out_.put(u',');
    if (pretty_) out_.put(u"\r\n");
    frame.afterMember = false;
  }
  if (frame.next >= frame.count) {
    --depth_;
    indent();
    out_.put(u'}');
    return false;
  }
  const JsonNode* member = childAtIndex(frame.container, frame.next++);
  frame.afterMember = true;
  indent();
  out_.put(u'"');
  const KeyText* key = keyTextOf(member);
  if (key && key->plain) {
    out_.put(key->view());
  } else {
    text(viewOf(key));
  }
  out_.put(u"\":");
  value(member);
  return true;
}

void Writer::write(const JsonNode* root) {
  value(root);
  while (!open_.empty()) {
    Frame& frame = open_.back();
    const bool more = frame.container->kind == JsonKind::Array ? stepArray(frame) : stepObject(frame);
    if (!more) open_.pop_back();
  }
}

}  // namespace

std::u16string serializeNode(const JsonNode* node, bool pretty, bool escape) noexcept {
  if (!node) return {};
  try {
    TextBuilder out;
    Writer(out, pretty, escape).write(node);
    return out.text();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace corvalin::json
