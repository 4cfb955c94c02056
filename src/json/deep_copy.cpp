#include "json/deep_copy.h"

#include <new>
#include <vector>

namespace corvalin::json {

namespace {

// The node itself without its children.
JsonNode* copyShallow(const JsonNode* source, NodeHeap* heap) noexcept {
  switch (source->kind) {
    case JsonKind::Null:
      return newNullNode(heap);
    case JsonKind::Boolean:
      return newBooleanNode(heap, source->value.boolean != 0);
    case JsonKind::String:
      return newStringNode(heap, viewOf(source->value.string));
    case JsonKind::Real:
      // Numbers are read by value, whichever way the source stores them, so the copy's text is
      // formatted anew and not taken from the source's token.
      return newRealNode(heap, realValueOf(source));
    case JsonKind::Integer:
      return newIntegerNode(heap, integerValueOf(source));
    case JsonKind::Raw:
      return newRawNode(heap, viewOf(source->value.text));
    case JsonKind::Array:
      return newArrayNode(heap);
    case JsonKind::Object:
      return newObjectNode(heap);
  }
  return nullptr;
}

}  // namespace

JsonNode* deepCopy(const JsonNode* source) noexcept {
  if (!source) return nullptr;
  NodeHeap* heap = heapOf(source);
  JsonNode* copy = copyShallow(source, heap);
  if (!copy || !hasContainer(source)) return copy;
  struct Frame {
    const JsonNode* source;
    JsonNode* copy;
    int32_t next;
  };
  try {
    std::vector<Frame> open{{source, copy, 0}};
    while (!open.empty()) {
      Frame& frame = open.back();
      if (frame.next >= childCount(frame.source)) {
        open.pop_back();
        continue;
      }
      const JsonNode* child = childAtIndex(frame.source, frame.next++);
      JsonNode* childCopy = copyShallow(child, heap);
      const bool stored =
          childCopy && (frame.source->kind == JsonKind::Array ? appendElement(frame.copy, childCopy)
                                                              : putMember(frame.copy, keyOf(child), childCopy));
      if (!stored) {
        release(childCopy);
        release(copy);
        return nullptr;
      }
      if (hasContainer(child)) open.push_back({child, childCopy, 0});
    }
  } catch (const std::bad_alloc&) {
    release(copy);
    return nullptr;
  }
  return copy;
}

namespace {

// Replaces a member of an Object by a copy of `source`, in its place.
bool replaceMember(JsonNode* object, std::u16string_view key, const JsonNode* source) noexcept {
  JsonNode* copy = deepCopy(source);
  if (!copy) return false;
  if (!putMember(object, key, copy)) {
    release(copy);
    return false;
  }
  return true;
}

// Members that are objects on both sides are merged one level down, others are replaced by copies.
// With target {"a":1,"b":{"c":2}} and source {"b":{"c":3,"d":4}}, c becomes 3, and d is added only
// with addMissing. An empty source object merges nothing and so returns false, at any level that
// is reached.
bool mergeObjects(JsonNode* target, const JsonNode* source, bool addMissing) noexcept {
  struct Frame {
    JsonNode* target;
    const JsonNode* source;
    int32_t next;
    bool merged;
  };
  try {
    std::vector<Frame> open{{target, source, 0, false}};
    bool merged = false;
    while (!open.empty()) {
      Frame& frame = open.back();
      if (frame.next >= childCount(frame.source)) {
        // A level that merged nothing fails the whole merge.
        if (!frame.merged) return false;
        open.pop_back();
        if (open.empty()) {
          merged = true;
        } else {
          // `frame` is gone after the pop, so the parent is fetched again; a finished inner level
          // counts as a merge for it.
          open.back().merged = true;
        }
        continue;
      }
      const JsonNode* member = childAtIndex(frame.source, frame.next++);
      const std::u16string_view key = keyOf(member);
      JsonNode* existing = findMember(frame.target, key);
      if (existing) {
        if (isObject(existing) && isObject(member)) {
          open.push_back({existing, member, 0, false});
          continue;
        }
        if (!replaceMember(frame.target, key, member)) return false;
        frame.merged = true;
      } else if (addMissing) {
        // With the key absent, putMember appends, so added members follow the existing ones in the
        // source's order.
        if (!replaceMember(frame.target, key, member)) return false;
        frame.merged = true;
      }
    }
    return merged;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool mergeNodes(JsonNode* target, JsonNode* source, bool addMissing) noexcept {
  if (!target || !source) return false;
  if (isObject(target) && isObject(source)) return mergeObjects(target, source, addMissing);
  if (!target->parent || !keyTextOf(target) || source->parent) return false;
  // The source itself takes the target's place; the caller keeps its own reference.
  addRef(source);
  if (!putMember(target->parent, keyOf(target), source)) {
    release(source);
    return false;
  }
  return true;
}

}  // namespace corvalin::json
