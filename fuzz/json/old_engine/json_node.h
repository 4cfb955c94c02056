// The JSON engine's records: one reference-counted JsonNode per value, the element list of an
// Array and the member table of an Object, and the operations on which the parser, the writer,
// the paths and JsonObject are built. Internal to the engine.
//
// Ownership: a node starts with one reference, owned by its creator; inserting it into a
// container hands that reference over. Parents are not counted. A node whose last reference goes
// leaves its container first, then releases its children; a child still referenced elsewhere
// survives, detached. Releasing is iterative, so nesting depth costs no stack.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "old_engine/json_kind.h"
#include "old_engine/node_heap.h"

namespace corvalin::json_old {

// A UTF-16 text allocated from a node heap: its length, the code units, a NUL.
struct WideText {
  uint32_t length;
  char16_t units[1];

  std::u16string_view view() const { return {units, length}; }
};

WideText* newWideText(NodeHeap* heap, std::u16string_view text) noexcept;
void freeWideText(NodeHeap* heap, WideText* text) noexcept;
inline std::u16string_view viewOf(const WideText* text) { return text ? text->view() : std::u16string_view(); }

struct JsonNode;

// A growable array of node pointers (an Array's elements, an Object's member order).
struct NodeList {
  JsonNode** items;
  int32_t count;
  int32_t capacity;  // 8 when created; grows to capacity * 2 + 1

  JsonNode* at(int32_t index) const { return index >= 0 && index < count ? items[index] : nullptr; }
};

// Appends (returns the new index, or -1 when the list cannot grow).
int32_t listAppend(NodeHeap* heap, NodeList& list, JsonNode* node) noexcept;
// Inserts at 0 .. count inclusive; returns the index or -1.
int32_t listInsert(NodeHeap* heap, NodeList& list, int32_t index, JsonNode* node) noexcept;
bool listRemoveAt(NodeList& list, int32_t index) noexcept;
bool listRemove(NodeList& list, const JsonNode* node) noexcept;  // first occurrence
int32_t listIndexOf(const NodeList& list, const JsonNode* node) noexcept;

// An Object's members: hash buckets chained through JsonNode::nextInBucket, plus the insertion
// order. The bucket array is allocated with the first member.
struct MemberTable {
  JsonNode** buckets;
  int32_t bucketCount;  // 11, 23, 47, 95 ...
  int32_t memberCount;
  int32_t threshold;  // bucketCount * loadFactor, truncated
  float loadFactor;
  NodeList order;
};

struct JsonNode {
  std::atomic<int32_t> refCount;
  JsonKind kind;
  NodeHeap* heap;
  uint32_t keyHash;
  uint32_t inlineBytes;  // a text made with the node shares its block: its size, else 0
  WideText* key;         // owned by the member table while the node is a member
  union {
    int64_t integer;
    double real;
    int32_t boolean;
    WideText* string;
    NodeList* list;
    MemberTable* table;
  } value;
  JsonNode* nextInBucket;
  JsonNode* parent;    // not counted
  WideText* textForm;  // Null, Boolean, Real, Integer, Raw
};

uint32_t keyHash(std::u16string_view key) noexcept;

// Node creation. `heap` is the heap to allocate from; null makes the node a new heap of its own
// (a document's root). Each returns null when memory runs out.
JsonNode* newObjectNode(NodeHeap* heap) noexcept;
JsonNode* newArrayNode(NodeHeap* heap) noexcept;
JsonNode* newNullNode(NodeHeap* heap) noexcept;
JsonNode* newBooleanNode(NodeHeap* heap, bool value) noexcept;
JsonNode* newRealNode(NodeHeap* heap, double value) noexcept;
JsonNode* newIntegerNode(NodeHeap* heap, int64_t value) noexcept;
JsonNode* newStringNode(NodeHeap* heap, std::u16string_view text) noexcept;
JsonNode* newRawNode(NodeHeap* heap, std::u16string_view text) noexcept;
// A Real or Integer whose text form is the token it was read from.
JsonNode* newNumberNode(NodeHeap* heap, JsonKind kind, int64_t integer, double real,
                        std::u16string_view token) noexcept;

// In-place changes; the node keeps its key and its place in its container.
bool setNull(JsonNode* node) noexcept;
bool setBoolean(JsonNode* node, bool value) noexcept;
bool setReal(JsonNode* node, double value) noexcept;
bool setInteger(JsonNode* node, int64_t value) noexcept;
bool setRaw(JsonNode* node, std::u16string_view text) noexcept;
bool setString(JsonNode* node, std::u16string_view text) noexcept;
bool makeObject(JsonNode* node) noexcept;
bool makeArray(JsonNode* node) noexcept;

// Container insertion takes over the child's reference on success only.
bool appendElement(JsonNode* array, JsonNode* child) noexcept;
bool insertElement(JsonNode* array, int32_t index, JsonNode* child) noexcept;
bool putMember(JsonNode* object, std::u16string_view key, JsonNode* child) noexcept;
JsonNode* findMember(const MemberTable* table, std::u16string_view key) noexcept;
JsonNode* memberAt(const MemberTable* table, int32_t index) noexcept;
inline JsonNode* findMember(const JsonNode* node, std::u16string_view key) noexcept {
  return node && node->kind == JsonKind::Object ? findMember(node->value.table, key) : nullptr;
}

int32_t addRef(JsonNode* node) noexcept;
int32_t release(JsonNode* node) noexcept;
void clearValue(JsonNode* node) noexcept;
void emptyValue(JsonNode* node) noexcept;
void detach(JsonNode* node) noexcept;

// Takes a member out of its Object (unlinked, uncounted, key freed, parent cleared) without
// releasing it; false when it is not there.
bool removeMember(JsonNode* object, JsonNode* member) noexcept;
// Takes an element out of its Array at the index (parent cleared) and returns it unreleased.
JsonNode* removeElementAt(JsonNode* array, int32_t index) noexcept;

inline int32_t childCount(const JsonNode* node) {
  if (!node) return 0;
  if (node->kind == JsonKind::Array && node->value.list) return node->value.list->count;
  if (node->kind == JsonKind::Object && node->value.table) return node->value.table->memberCount;
  return 0;
}

// The n-th child in order: an Array's element or an Object's member; null out of range.
inline JsonNode* childAtIndex(const JsonNode* node, int32_t index) {
  if (!node) return nullptr;
  if (node->kind == JsonKind::Array && node->value.list) return node->value.list->at(index);
  if (node->kind == JsonKind::Object) return memberAt(node->value.table, index);
  return nullptr;
}

}  // namespace corvalin::json_old
