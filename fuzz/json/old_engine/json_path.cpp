#include "old_engine/json_path.h"

#include <new>

namespace corvalin::json_old {

namespace {

bool isPathSpecial(char16_t c) { return c == u'.' || c == u'[' || c == u']' || c == u'\\'; }

// An index as StrToIntW reads it: leading white space, a sign, then decimal digits.
int32_t readIndex(std::u16string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == u' ' || (text[k] >= u'\t' && text[k] <= u'\r'))) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) negative = text[k++] == u'-';
  uint32_t value = 0;
  for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9'; ++k) value = value * 10 + (text[k] - u'0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// A path without any special character is one key (or nothing): the common lookup of a single
// name needs no segment list.
bool isPlainKey(std::u16string_view path) {
  for (char16_t c : path) {
    if (isPathSpecial(c)) return false;
  }
  return true;
}

JsonNode* stepRead(JsonNode* node, const PathSegment& segment) {
  if (!segment.isIndex) return findMember(node, segment.key);
  return childAtIndex(node, segment.index);
}

JsonNode* ensureMember(JsonNode* node, std::u16string_view key) {
  if ((node->kind != JsonKind::Object || !node->value.table) && !makeObject(node)) return nullptr;
  if (JsonNode* member = findMember(node->value.table, key)) return member;
  JsonNode* member = newNullNode(node->heap);
  if (!member) return nullptr;
  if (!putMember(node, key, member)) {
    release(member);
    return nullptr;
  }
  return member;
}

JsonNode* ensureElement(JsonNode* node, int32_t index) {
  if ((node->kind != JsonKind::Array || !node->value.list) && !makeArray(node)) return nullptr;
  if (index < 0) return nullptr;
  while (node->value.list->count <= index) {
    JsonNode* pad = newNullNode(node->heap);
    if (!pad) return nullptr;
    if (!appendElement(node, pad)) {
      release(pad);
      return nullptr;
    }
  }
  return node->value.list->at(index);
}

}  // namespace

std::vector<PathSegment> parsePath(std::u16string_view path) {
  std::vector<PathSegment> segments;
  std::u16string text(path);
  size_t segmentStart = 0;
  size_t indexStart = 0;
  bool insideBrackets = false;
  for (size_t j = 0; j <= text.size(); ++j) {
    const char16_t c = j < text.size() ? text[j] : u'\0';
    if (c == u'\\' && j + 1 < text.size() && isPathSpecial(text[j + 1])) {
      text.erase(j, 1);  // the escaped character now at j is taken literally
      continue;
    }
    if (c == u'.' || j == text.size()) {
      if (j > segmentStart) segments.push_back({false, 0, text.substr(segmentStart, j - segmentStart)});
      segmentStart = j + 1;
    } else if (c == u'[') {
      indexStart = j + 1;
      if (j > segmentStart) segments.push_back({false, 0, text.substr(segmentStart, j - segmentStart)});
      insideBrackets = true;
      segmentStart = j + 1;
    } else if (c == u']') {
      if (insideBrackets) {
        segments.push_back({true, readIndex(std::u16string_view(text).substr(indexStart, j - indexStart)), {}});
      }
      segmentStart = j + 1;
    }
  }
  return segments;
}

JsonNode* resolvePath(JsonNode* start, std::u16string_view path) noexcept {
  if (!start || path.empty()) return start;
  if (isPlainKey(path)) return findMember(start, path);
  try {
    JsonNode* node = start;
    for (const PathSegment& segment : parsePath(path)) {
      node = stepRead(node, segment);
      if (!node) break;
    }
    return node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

JsonNode* ensurePath(JsonNode* start, std::u16string_view path) noexcept {
  if (!start || path.empty()) return start;
  if (isPlainKey(path)) return ensureMember(start, path);
  try {
    JsonNode* node = start;
    for (const PathSegment& segment : parsePath(path)) {
      node = segment.isIndex ? ensureElement(node, segment.index) : ensureMember(node, segment.key);
      if (!node) break;
    }
    return node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace corvalin::json_old
