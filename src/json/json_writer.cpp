#include "json/json_writer.h"

#include <new>
#include <vector>

namespace corvalin::json {

namespace {

class Writer {
 public:
  Writer(std::u16string& out, bool pretty, bool escape) : out_(out), pretty_(pretty), escape_(escape) {}

  void write(const JsonNode* root);

 private:
  struct Frame {
    const JsonNode* container;
    int32_t next;
    bool afterMember;
  };

  void text(std::u16string_view t) {
    if (escape_) {
      appendEscaped(out_, t);
    } else {
      out_.append(t);
    }
  }
  void indent() {
    if (pretty_ && depth_ > 0) out_.append(static_cast<size_t>(depth_), u'\t');
  }
  void value(const JsonNode* node);
  bool stepArray(Frame& frame);
  bool stepObject(Frame& frame);

  std::u16string& out_;
  bool pretty_;
  bool escape_;
  int depth_ = 0;
  std::vector<Frame> open_;  // containers being written, innermost last
};

void Writer::value(const JsonNode* node) {
  switch (node->kind) {
    case JsonKind::Null:
      out_.append(u"null");
      break;
    case JsonKind::Real:
    case JsonKind::Integer:
    case JsonKind::Raw:
      out_.append(viewOf(node->textForm));
      break;
    case JsonKind::Boolean:
      out_.append(node->value.boolean ? u"true" : u"false");
      break;
    case JsonKind::String:
      out_.push_back(u'"');
      text(viewOf(node->value.string));
      out_.push_back(u'"');
      break;
    case JsonKind::Array:
      if (!node->value.list) break;
      out_.push_back(u'[');
      ++depth_;
      open_.push_back({node, 0, false});
      break;
    case JsonKind::Object:
      if (!node->value.table) break;
      out_.push_back(u'{');
      if (pretty_) out_.append(u"\r\n");
      ++depth_;
      open_.push_back({node, 0, false});
      break;
  }
}

// Writes the next element, or closes the Array; false when the Array is done.
bool Writer::stepArray(Frame& frame) {
  const NodeList& list = *frame.container->value.list;
  if (frame.next >= list.count) {
    --depth_;
    out_.push_back(u']');
    return false;
  }
  if (frame.next > 0) out_.push_back(u',');
  const JsonNode* element = list.items[frame.next++];
  value(element);  // may open a frame: `frame` is not used after this
  return true;
}

bool Writer::stepObject(Frame& frame) {
  const MemberTable& table = *frame.container->value.table;
  if (frame.afterMember) {
    if (frame.next < table.order.count) out_.push_back(u',');
    if (pretty_) out_.append(u"\r\n");
    frame.afterMember = false;
  }
  if (frame.next >= table.order.count) {
    --depth_;
    indent();
    out_.push_back(u'}');
    return false;
  }
  const JsonNode* member = table.order.items[frame.next++];
  frame.afterMember = true;
  indent();
  out_.push_back(u'"');
  text(viewOf(member->key));
  out_.append(u"\":");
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

void appendEscaped(std::u16string& out, std::u16string_view text) {
  size_t plain = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    char16_t escaped;
    switch (c) {
      case u'\\':
      case u'/':
      case u'"':
        escaped = c;
        break;
      case 8:
        escaped = u'b';
        break;
      case 9:
        escaped = u't';
        break;
      case 10:
        escaped = u'n';
        break;
      case 12:
        escaped = u'f';
        break;
      case 13:
        escaped = u'r';
        break;
      default:
        continue;
    }
    out.append(text.substr(plain, k - plain));
    out.push_back(u'\\');
    out.push_back(escaped);
    plain = k + 1;
  }
  out.append(text.substr(plain));
}

std::u16string serializeNode(const JsonNode* node, bool pretty, bool escape) noexcept {
  std::u16string out;
  if (!node) return out;
  try {
    Writer(out, pretty, escape).write(node);
  } catch (const std::bad_alloc&) {
    return {};
  }
  return out;
}

}  // namespace corvalin::json
