// The JSON engine's records: one reference-counted JsonNode per value, the element list of an
// Array and the member table of an Object, and the operations on which the parser, the writer,
// the paths and JsonObject are built. Internal to the engine.
//
// Layout: a node is 24 bytes (value, parent, count, kind and flags). Only a node that is or may
// become a member of an Object is a MemberNode, with its key, hash and bucket link behind that.
// A node finds its heap from its page (NodeHeap::of). Numbers read by the parser keep their token
// as decimal digits and a layout word (or, for unusual tokens, as ASCII bytes); their value and
// their UTF-16 text are made when asked for. Containers the parser builds hold their children in
// one run of adjacent nodes; the first change to such a container gives it the usual pointer
// list (Array) or member table (Object), the children staying where they are.
//
// Ownership: a node starts with one reference, owned by its creator; inserting it into a
// container hands that reference over. Parents are not counted. A node whose last reference goes
// leaves its container first, then releases its children; a child still referenced elsewhere
// survives, detached. Releasing is iterative, so nesting depth costs no stack.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/json_kind.h"
#include "json/node_heap.h"

namespace corvalin::json {

// A UTF-16 text allocated from a node heap: its length, the code units, a NUL.
struct WideText {
  uint32_t length;
  char16_t units[1];

  std::u16string_view view() const { return {units, length}; }
};

// Inline, as the parser makes each String value's text with them: as calls, parsing twitter.json
// took 0.5 % more instructions and 1.02 times as long (paired turns).
inline std::size_t wideTextBytes(std::size_t length) noexcept {
  return offsetof(WideText, units) + (length + 1) * sizeof(char16_t);
}
// Writes the text (length, units, NUL) into `memory` of wideTextBytes(text.size()) bytes.
inline WideText* writeWideText(void* memory, std::u16string_view text) noexcept {
  auto* wide = static_cast<WideText*>(memory);
  wide->length = static_cast<uint32_t>(text.size());
  if (!text.empty()) std::memcpy(wide->units, text.data(), text.size() * sizeof(char16_t));
  wide->units[text.size()] = u'\0';
  return wide;
}
[[nodiscard]] WideText* newWideText(NodeHeap* heap, std::u16string_view text) noexcept;
inline std::u16string_view viewOf(const WideText* text) { return text ? text->view() : std::u16string_view(); }

// A member key, allocated from the heap of the Object that holds it and shared by the members of
// that heap's Objects that have the same key (one parse makes one per distinct key).
struct KeyText {
  std::atomic<uint32_t> refs;
  uint32_t hash;
  uint32_t length;
  // While the parse that made it runs (no one else sees it then): the number of the last container
  // it was a member key of, for the parser's duplicate check; 0 before.
  uint32_t lastContainer;
  bool plain;         // nothing in it needs a writer's escape
  char16_t units[1];  // `length` code units and a NUL

  std::u16string_view view() const { return {units, length}; }
};

[[nodiscard]] KeyText* newKeyText(NodeHeap* heap, std::u16string_view key, uint32_t hash) noexcept;
void dropKey(KeyText* key) noexcept;  // freed with its last reference
inline std::u16string_view viewOf(const KeyText* key) { return key ? key->view() : std::u16string_view(); }

// A number token that does not pack into digits: its value and its ASCII bytes.
struct NumberToken {
  union {
    int64_t integer;
    double real;
  } value;
  uint32_t length;
  char bytes[1];

  std::string_view view() const { return {bytes, length}; }
};

std::size_t numberTokenBytes(std::size_t length) noexcept;

struct JsonNode;
struct MemberNode;

// A growable array of node pointers (an Array's elements, an Object's member order).
struct NodeList {
  JsonNode** items;
  int32_t count;
  int32_t capacity;  // 8 when created; grows to capacity * 2 + 1

  JsonNode* at(int32_t index) const { return index >= 0 && index < count ? items[index] : nullptr; }
};

// The bytes that `count` node pointers take. clang-tidy 14 reads a sizeof of a pointer to a
// struct as a mistake and has no option to say it is meant; here it is the element size.
constexpr std::size_t pointerBytes(std::size_t count) noexcept {
  return sizeof(JsonNode*) * count;  // NOLINT(bugprone-sizeof-expression)
}

// Appends (returns the new index, or -1 when the list cannot grow).
[[nodiscard]] int32_t listAppend(NodeHeap* heap, NodeList& list, JsonNode* node) noexcept;
// Inserts at 0 .. count inclusive; returns the index or -1.
[[nodiscard]] int32_t listInsert(NodeHeap* heap, NodeList& list, int32_t index, JsonNode* node) noexcept;
bool listRemoveAt(NodeList& list, int32_t index) noexcept;
bool listRemove(NodeList& list, const JsonNode* node) noexcept;  // first occurrence
int32_t listIndexOf(const NodeList& list, const JsonNode* node) noexcept;

// An Object's members in insertion order, with hash buckets over them. The bucket count follows
// 11, 23, 47 ... as members are added; the bucket array exists from 23 buckets on, and a table of
// at most eight members is scanned in order instead.
struct NarrowKeys;

struct MemberTable {
  int32_t* buckets;  // each 1 + the order index of the chain's first member, 0 for none
  int32_t bucketCount;
  int32_t memberCount;
  int32_t threshold;     // bucketCount * 0.75, truncated
  uint32_t textLookups;  // lookups by code page 936 text so far (atomically, by readers)
  NodeList order;
  NarrowKeys* narrowKeys;  // made by readers (published atomically); see narrow_keys.h
};
// The bucket count and threshold a table reaches with `members` distinct keys added one by one.
void growthFor(int32_t members, int32_t& bucketCount, int32_t& threshold) noexcept;
// Links every member of the order into the buckets again (after the order changed).
void rebuildBuckets(MemberTable& table) noexcept;

enum NodeFlag : uint8_t {
  kMemberShape = 1,   // the node is a MemberNode
  kRunChildren = 2,   // Array or Object: the children lie in a run from value.run; aux counts them
  kHasTextForm = 4,   // Null, Boolean, Real, Integer: the text form exists (an emptied value loses it)
  kDigitsNumber = 8,  // Real, Integer: value.digits and the layout in aux, from a token
  kTokenNumber = 16,  // Real, Integer: value.token, from a token that does not pack into digits
};

// What a node holds, by kind and flags.
union NodeValue {
  int64_t integer;
  double real;
  int32_t boolean;
  uint64_t digits;     // kDigitsNumber
  NumberToken* token;  // kTokenNumber
  WideText* string;    // String
  WideText* text;      // Raw
  NodeList* list;      // Array
  MemberTable* table;  // Object
  JsonNode* run;       // kRunChildren: the first child
};

struct JsonNode {
  NodeValue value;
  JsonNode* parent;  // not counted
  std::atomic<int32_t> refCount;
  JsonKind kind;
  uint8_t flags;
  uint16_t aux;  // kDigitsNumber: the token's layout; kRunChildren: the child count

  bool isMemberShaped() const { return flags & kMemberShape; }
};

struct MemberNode : JsonNode {
  KeyText* keyText;  // owned by the member table while the node is a member
  uint32_t keyHash;
  int32_t nextInBucket;  // 1 + the order index of the next member in the same bucket, 0 for none
};

// The heap a node was allocated from, found from its page.
inline NodeHeap* heapOf(const JsonNode* node) { return NodeHeap::of(node); }

// A member's key, or null for a node that is not a member of an Object.
inline const KeyText* keyTextOf(const JsonNode* node) {
  return node->isMemberShaped() ? static_cast<const MemberNode*>(node)->keyText : nullptr;
}

// A node the parser has read but not placed yet: its children are laid out together when their
// container closes. A member's image holds a reference on its key.
struct NodeImage {
  NodeValue value;
  KeyText* key;
  // The key's hash, taken when the member is read and its key is at hand (taken from the key as
  // the node was placed, it was waited for: parsing citm_catalog.json 1.01 times as fast).
  uint32_t keyHash;
  JsonKind kind;
  uint8_t flags;
  uint16_t aux;
};

inline MemberNode* asMember(JsonNode* node) { return static_cast<MemberNode*>(node); }
inline const MemberNode* asMember(const JsonNode* node) { return static_cast<const MemberNode*>(node); }
// Forgets a member node's key and bucket link, once it has left its Object.
inline void clearMemberFields(JsonNode* node) {
  MemberNode* member = asMember(node);
  member->keyText = nullptr;
  member->keyHash = 0;
  member->nextInBucket = 0;
}
inline std::u16string_view keyOf(const JsonNode* node) {
  return node ? viewOf(keyTextOf(node)) : std::u16string_view();
}

// An Array's run of elements is one page's at most, or whole adjacent pages: element k lies
// k / kElementsPerPage pages on from the first, at the place its first page has element
// k % kElementsPerPage. So a long Array needs no pointer per element. aux counts the elements.
constexpr int32_t kElementsPerPage = static_cast<int32_t>(NodeHeap::kPagePayload / sizeof(JsonNode));
constexpr int32_t kMaxElementRun = UINT16_MAX;
constexpr int32_t kMaxMemberRun = 8;  // more members get a member table with buckets

inline JsonNode* elementOfRun(JsonNode* first, int32_t k) {
  if (k < kElementsPerPage) return first + k;  // the usual Array, read without the division
  auto* page = reinterpret_cast<char*>(first) + static_cast<std::size_t>(k / kElementsPerPage) * NodeHeap::kPageBytes;
  return reinterpret_cast<JsonNode*>(page) + k % kElementsPerPage;
}

uint32_t keyHash(std::u16string_view key) noexcept;
// (hash AND 0x7FFFFFFF) modulo the bucket count, for the counts tables take (11, 23, 47 ...).
int32_t bucketIndex(uint32_t hash, int32_t bucketCount) noexcept;

// Node creation. `heap` is the heap to allocate from; null makes the node a new heap of its own
// (a document's root). Each returns null when memory runs out. The nodes made here may become
// members.
[[nodiscard]] JsonNode* newObjectNode(NodeHeap* heap) noexcept;
[[nodiscard]] JsonNode* newArrayNode(NodeHeap* heap) noexcept;
[[nodiscard]] JsonNode* newNullNode(NodeHeap* heap) noexcept;
[[nodiscard]] JsonNode* newBooleanNode(NodeHeap* heap, bool value) noexcept;
[[nodiscard]] JsonNode* newRealNode(NodeHeap* heap, double value) noexcept;
[[nodiscard]] JsonNode* newIntegerNode(NodeHeap* heap, int64_t value) noexcept;
[[nodiscard]] JsonNode* newStringNode(NodeHeap* heap, std::u16string_view text) noexcept;
[[nodiscard]] JsonNode* newRawNode(NodeHeap* heap, std::u16string_view text) noexcept;

// In-place changes; the node keeps its key and its place in its container.
[[nodiscard]] bool setNull(JsonNode* node) noexcept;
[[nodiscard]] bool setBoolean(JsonNode* node, bool value) noexcept;
[[nodiscard]] bool setReal(JsonNode* node, double value) noexcept;
[[nodiscard]] bool setInteger(JsonNode* node, int64_t value) noexcept;
[[nodiscard]] bool setRaw(JsonNode* node, std::u16string_view text) noexcept;
[[nodiscard]] bool setString(JsonNode* node, std::u16string_view text) noexcept;
[[nodiscard]] bool makeObject(JsonNode* node) noexcept;
[[nodiscard]] bool makeArray(JsonNode* node) noexcept;

// Whether an Array or Object has its container (an emptied or failed one may not).
inline bool hasContainer(const JsonNode* node) {
  if (node->kind != JsonKind::Array && node->kind != JsonKind::Object) return false;
  return (node->flags & kRunChildren) || node->value.list;
}
inline bool isObject(const JsonNode* node) { return node && node->kind == JsonKind::Object && hasContainer(node); }
inline bool isArray(const JsonNode* node) { return node && node->kind == JsonKind::Array && hasContainer(node); }

// A run-form container gets its pointer list or member table (its children stay in place);
// false when memory runs out.
[[nodiscard]] bool unpackRun(JsonNode* container) noexcept;

// Container insertion takes over the child's reference on success only. A member must be
// member-shaped (every node made by the functions above is).
[[nodiscard]] bool appendElement(JsonNode* array, JsonNode* child) noexcept;
[[nodiscard]] bool insertElement(JsonNode* array, int32_t index, JsonNode* child) noexcept;
[[nodiscard]] bool putMember(JsonNode* object, std::u16string_view key, JsonNode* child) noexcept;
JsonNode* findMember(const MemberTable* table, std::u16string_view key) noexcept;
JsonNode* findMember(const JsonNode* node, std::u16string_view key) noexcept;
JsonNode* memberAt(const MemberTable* table, int32_t index) noexcept;

int32_t addRef(JsonNode* node) noexcept;
int32_t release(JsonNode* node) noexcept;
void clearValue(JsonNode* node) noexcept;
void emptyValue(JsonNode* node) noexcept;
void detach(JsonNode* node) noexcept;

// Takes a member out of its Object (unlinked, uncounted, key dropped, parent cleared) without
// releasing it; false when it is not there.
[[nodiscard]] bool removeMember(JsonNode* object, JsonNode* member) noexcept;
// Takes an element out of its Array at the index (parent cleared) and returns it unreleased.
[[nodiscard]] JsonNode* removeElementAt(JsonNode* array, int32_t index) noexcept;

// A run's flag is on Arrays and Objects only, so the usual container is known by it first (reading
// every value of citm_catalog.json 1.02 times as fast).
inline int32_t childCount(const JsonNode* node) {
  if (!node) return 0;
  if (node->flags & kRunChildren) return node->aux;
  if (!hasContainer(node)) return 0;
  return node->kind == JsonKind::Array ? node->value.list->count : node->value.table->memberCount;
}

// The k-th child of an Array or Object (by `kind`) whose children lie in the run from `first`.
inline JsonNode* runChildAt(JsonKind kind, JsonNode* first, int32_t k) {
  return kind == JsonKind::Array ? elementOfRun(first, k) : static_cast<MemberNode*>(first) + k;
}

// The n-th child in order: an Array's element or an Object's member; null out of range.
inline JsonNode* childAtIndex(const JsonNode* node, int32_t index) {
  if (!node || index < 0) return nullptr;
  if (node->flags & kRunChildren) return index < node->aux ? runChildAt(node->kind, node->value.run, index) : nullptr;
  if (!hasContainer(node)) return nullptr;
  return node->kind == JsonKind::Array ? node->value.list->at(index) : node->value.table->order.at(index);
}

// The value of a Real (or of an Integer, converted) and of an Integer, whatever form it is kept in.
double realValueOf(const JsonNode* node) noexcept;
int64_t integerValueOf(const JsonNode* node) noexcept;
bool booleanValueOf(const JsonNode* node) noexcept;

// The text form of a scalar, as the writer writes it and getTextForm returns it: Null, Boolean
// and number texts are ASCII, a Raw value's is UTF-16; nothing for a value without one. The views
// may point into `buffer`, so a TextForm is not copied.
struct TextForm {
  std::string_view ascii;
  std::u16string_view wide;
  char buffer[32];
};
void textFormOf(const JsonNode* node, TextForm& form) noexcept;

}  // namespace corvalin::json
