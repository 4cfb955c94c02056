#include "json/json_path.h"

#include <new>

namespace corvalin::json {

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

// Walks the segments of a path in order, calling key(view) and index(int32) for each; a call
// that answers false ends the walk. The text is read once into `out` (which must hold the whole
// path) with its escaping backslashes dropped; positions count in that text.
template <typename OnKey, typename OnIndex>
void walkSegments(std::u16string_view path, char16_t* out, OnKey&& key, OnIndex&& index) {
  size_t length = 0;
  size_t segmentStart = 0;
  size_t indexStart = 0;
  bool insideBrackets = false;
  for (size_t j = 0; j <= path.size(); ++j) {
    if (j + 1 < path.size() && path[j] == u'\\' && isPathSpecial(path[j + 1])) {
      out[length++] = path[++j];  // taken literally
      continue;
    }
    const size_t at = length;
    const char16_t c = j < path.size() ? path[j] : u'\0';
    bool more = true;
    if (c == u'.' || j == path.size()) {
      if (at > segmentStart) more = key(std::u16string_view(out + segmentStart, at - segmentStart));
      segmentStart = at + 1;
    } else if (c == u'[') {
      indexStart = at + 1;
      if (at > segmentStart) more = key(std::u16string_view(out + segmentStart, at - segmentStart));
      insideBrackets = true;
      segmentStart = at + 1;
    } else if (c == u']') {
      if (insideBrackets) more = index(readIndex(std::u16string_view(out + indexStart, at - indexStart)));
      segmentStart = at + 1;
    }
    if (!more) return;
    if (j < path.size()) out[length++] = c;
  }
}

// Runs `use` with a buffer that holds the path: on the stack for the usual short path.
template <typename Use>
auto withPathBuffer(std::u16string_view path, Use&& use) {
  constexpr size_t kInline = 128;
  if (path.size() <= kInline) {
    char16_t buffer[kInline];
    return use(buffer);
  }
  std::u16string buffer(path.size(), u'\0');
  return use(buffer.data());
}

JsonNode* ensureMember(JsonNode* node, std::u16string_view key) {
  if (!isObject(node) && !makeObject(node)) return nullptr;
  if (JsonNode* member = findMember(node, key)) return member;
  JsonNode* member = newNullNode(heapOf(node));
  if (!member) return nullptr;
  if (!putMember(node, key, member)) {
    release(member);
    return nullptr;
  }
  return member;
}

JsonNode* ensureElement(JsonNode* node, int32_t index) {
  if (!isArray(node) && !makeArray(node)) return nullptr;
  if (index < 0) return nullptr;
  while (childCount(node) <= index) {
    JsonNode* pad = newNullNode(heapOf(node));
    if (!pad) return nullptr;
    if (!appendElement(node, pad)) {
      release(pad);
      return nullptr;
    }
  }
  return childAtIndex(node, index);
}

}  // namespace

bool isPlainKey(std::u16string_view path) noexcept {
  for (char16_t c : path) {
    if (isPathSpecial(c)) return false;
  }
  return true;
}

std::vector<PathSegment> parsePath(std::u16string_view path) {
  std::vector<PathSegment> segments;
  std::u16string buffer(path.size(), u'\0');
  walkSegments(
      path, buffer.data(),
      [&segments](std::u16string_view key) {
        segments.push_back({false, 0, std::u16string(key)});
        return true;
      },
      [&segments](int32_t index) {
        segments.push_back({true, index, {}});
        return true;
      });
  return segments;
}

bool hasSegments(std::u16string_view path) noexcept {
  try {
    return withPathBuffer(path, [path](char16_t* buffer) {
      bool found = false;
      auto stop = [&found](auto) {
        found = true;
        return false;
      };
      walkSegments(path, buffer, stop, stop);
      return found;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// The one walk of both lookups: from `start`, each key segment by `member` and each index segment
// by `element`, stopping at the first null.
template <typename Member, typename Element>
JsonNode* walkPath(JsonNode* start, std::u16string_view path, Member&& member, Element&& element) noexcept {
  if (!start || path.empty()) return start;
  if (isPlainKey(path)) return member(start, path);
  try {
    return withPathBuffer(path, [&](char16_t* buffer) {
      JsonNode* node = start;
      walkSegments(
          path, buffer,
          [&](std::u16string_view key) {
            node = member(node, key);
            return node != nullptr;
          },
          [&](int32_t index) {
            node = element(node, index);
            return node != nullptr;
          });
      return node;
    });
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

JsonNode* resolvePath(JsonNode* start, std::u16string_view path) noexcept {
  return walkPath(
      start, path, [](JsonNode* node, std::u16string_view key) { return findMember(node, key); },
      [](JsonNode* node, int32_t index) { return childAtIndex(node, index); });
}

JsonNode* ensurePath(JsonNode* start, std::u16string_view path) noexcept {
  return walkPath(start, path, ensureMember, ensureElement);
}

}  // namespace corvalin::json
