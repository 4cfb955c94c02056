#include "old_engine/deep_copy.h"

#include <new>
#include <vector>

namespace corvalin::json_old {

namespace {

bool isContainer(const JsonNode* node) {
  return (node->kind == JsonKind::Array && node->value.list) || (node->kind == JsonKind::Object && node->value.table);
}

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
      return newRealNode(heap, source->value.real);
    case JsonKind::Integer:
      return newIntegerNode(heap, source->value.integer);
    case JsonKind::Raw:
      return newRawNode(heap, viewOf(source->textForm));
    case JsonKind::Array:
      return newArrayNode(heap);
    case JsonKind::Object:
      return newObjectNode(heap);
  }
  return nullptr;
}

bool isObject(const JsonNode* node) { return node->kind == JsonKind::Object && node->value.table; }

}  // namespace

JsonNode* deepCopy(const JsonNode* source) noexcept {
  if (!source) return nullptr;
  NodeHeap* heap = source->heap;
  JsonNode* copy = copyShallow(source, heap);
  if (!copy || !isContainer(source)) return copy;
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
                                                              : putMember(frame.copy, viewOf(child->key), childCopy));
      if (!stored) {
        release(childCopy);
        release(copy);
        return nullptr;
      }
      if (isContainer(child)) open.push_back({child, childCopy, 0});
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
      const NodeList& order = frame.source->value.table->order;
      if (frame.next >= order.count) {
        // A level that merged nothing fails the whole merge.
        if (!frame.merged) return false;
        open.pop_back();
        if (open.empty()) {
          merged = true;
        } else {
          open.back().merged = true;
        }
        continue;
      }
      const JsonNode* member = order.items[frame.next++];
      const std::u16string_view key = viewOf(member->key);
      JsonNode* existing = findMember(frame.target->value.table, key);
      if (existing) {
        if (isObject(existing) && isObject(member)) {
          open.push_back({existing, member, 0, false});
          continue;
        }
        if (!replaceMember(frame.target, key, member)) return false;
        frame.merged = true;
      } else if (addMissing) {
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
  if (!target->parent || !target->key || source->parent) return false;
  // The source itself takes the target's place; the caller keeps its own reference.
  addRef(source);
  if (!putMember(target->parent, viewOf(target->key), source)) {
    release(source);
    return false;
  }
  return true;
}

}  // namespace corvalin::json_old
