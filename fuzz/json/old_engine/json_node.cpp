#include "old_engine/json_node.h"

#include <cstring>
#include <new>

#include "old_engine/number_text.h"

namespace corvalin::json_old {

namespace {

constexpr int32_t kFirstCapacity = 8;
constexpr int32_t kFirstBucketCount = 11;
constexpr float kLoadFactor = 0.75f;

size_t wideTextBytes(size_t length) { return offsetof(WideText, units) + (length + 1) * sizeof(char16_t); }

bool growList(NodeHeap* heap, NodeList& list) noexcept {
  const int32_t capacity = list.capacity == 0 ? kFirstCapacity : list.capacity * 2 + 1;
  auto* items = static_cast<JsonNode**>(heap->allocate(sizeof(JsonNode*) * capacity));
  if (!items) return false;
  if (list.count > 0) std::memcpy(items, list.items, sizeof(JsonNode*) * list.count);
  heap->free(list.items, sizeof(JsonNode*) * list.capacity);
  list.items = items;
  list.capacity = capacity;
  return true;
}

void freeListItems(NodeHeap* heap, NodeList& list) noexcept {
  heap->free(list.items, sizeof(JsonNode*) * list.capacity);
  list.items = nullptr;
  list.count = 0;
  list.capacity = 0;
}

// A node and, when given, its first text (a String's text or a scalar's text form) in one block.
JsonNode* allocateNode(NodeHeap* heap, JsonKind kind, const std::u16string_view* text = nullptr) noexcept {
  NodeHeap* ownHeap = nullptr;
  if (!heap) {
    heap = ownHeap = NodeHeap::create();
    if (!heap) return nullptr;
  }
  const size_t textBytes = text ? wideTextBytes(text->size()) : 0;
  void* memory = heap->allocateNode(sizeof(JsonNode) + textBytes);
  if (!memory) {
    if (ownHeap) ownHeap->discard();
    return nullptr;
  }
  auto* node = new (memory) JsonNode{};
  node->refCount.store(1, std::memory_order_relaxed);
  node->kind = kind;
  node->heap = heap;
  if (text) {
    node->inlineBytes = static_cast<uint32_t>(textBytes);
    auto* inlineText = reinterpret_cast<WideText*>(node + 1);
    inlineText->length = static_cast<uint32_t>(text->size());
    if (!text->empty()) std::memcpy(inlineText->units, text->data(), text->size() * sizeof(char16_t));
    inlineText->units[text->size()] = u'\0';
    if (kind == JsonKind::String) {
      node->value.string = inlineText;
    } else {
      node->textForm = inlineText;
    }
  }
  return node;
}

void freeNode(JsonNode* node) noexcept {
  NodeHeap* heap = node->heap;
  const size_t bytes = sizeof(JsonNode) + node->inlineBytes;
  node->~JsonNode();
  heap->freeNode(node, bytes);
}

// Frees a text of the node unless it lives in the node's own block.
void freeNodeText(JsonNode* node, WideText* text) noexcept {
  if (text && !(node->inlineBytes && text == reinterpret_cast<WideText*>(node + 1))) freeWideText(node->heap, text);
}

// Drops one reference and returns the count left. The sole holder of a node needs no atomic
// read-modify-write: nobody else can take or drop a reference meanwhile.
int32_t dropReference(JsonNode* node) noexcept {
  if (node->refCount.load(std::memory_order_acquire) == 1) {
    node->refCount.store(0, std::memory_order_relaxed);
    return 0;
  }
  return node->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

// Nodes whose count reached zero, already out of their containers, chained through
// nextInBucket until their values are dropped and they are freed.
struct DeadList {
  JsonNode* head = nullptr;

  void push(JsonNode* node) {
    node->nextInBucket = head;
    head = node;
  }
};

// Drops one reference a dying container held on its child; the child, already unlinked, is
// detached here and queued when that was its last reference.
void dropChild(JsonNode* child, DeadList& dead) noexcept {
  child->parent = nullptr;
  child->nextInBucket = nullptr;
  if (dropReference(child) == 0) dead.push(child);
}

void releaseElements(NodeList& list, DeadList& dead) noexcept {
  for (int32_t k = 0; k < list.count; ++k) dropChild(list.items[k], dead);
}

void releaseMembers(NodeHeap* heap, MemberTable& table, DeadList& dead) noexcept {
  for (int32_t k = 0; k < table.order.count; ++k) {
    JsonNode* member = table.order.items[k];
    freeWideText(heap, member->key);
    member->key = nullptr;
    member->keyHash = 0;
    dropChild(member, dead);
  }
}

// Frees the node's value (children queued on `dead`) and its text form; the kind stays.
void dropValue(JsonNode* node, DeadList& dead) noexcept {
  NodeHeap* heap = node->heap;
  switch (node->kind) {
    case JsonKind::String:
      freeNodeText(node, node->value.string);
      break;
    case JsonKind::Array:
      if (NodeList* list = node->value.list) {
        releaseElements(*list, dead);
        freeListItems(heap, *list);
        heap->free(list, sizeof(NodeList));
      }
      break;
    case JsonKind::Object:
      if (MemberTable* table = node->value.table) {
        releaseMembers(heap, *table, dead);
        freeListItems(heap, table->order);
        heap->free(table->buckets, sizeof(JsonNode*) * table->bucketCount);
        heap->free(table, sizeof(MemberTable));
      }
      break;
    default:
      break;
  }
  node->value.integer = 0;
  freeNodeText(node, node->textForm);
  node->textForm = nullptr;
}

void destroyDead(DeadList& dead) noexcept {
  while (JsonNode* node = dead.head) {
    dead.head = node->nextInBucket;
    dropValue(node, dead);
    freeNode(node);
  }
}

bool setTextForm(JsonNode* node, std::u16string_view text) noexcept {
  node->textForm = newWideText(node->heap, text);
  return node->textForm != nullptr;
}

MemberTable* newMemberTable(NodeHeap* heap) noexcept {
  auto* table = static_cast<MemberTable*>(heap->allocate(sizeof(MemberTable)));
  if (!table) return nullptr;
  table->bucketCount = kFirstBucketCount;
  table->threshold = static_cast<int32_t>(kFirstBucketCount * kLoadFactor);
  table->loadFactor = kLoadFactor;
  return table;
}

int32_t bucketOf(uint32_t hash, int32_t bucketCount) {
  return static_cast<int32_t>((hash & 0x7FFFFFFFu) % static_cast<uint32_t>(bucketCount));
}

bool growTable(NodeHeap* heap, MemberTable& table) noexcept {
  const int32_t count = table.bucketCount * 2 + 1;
  auto* buckets = static_cast<JsonNode**>(heap->allocate(sizeof(JsonNode*) * count));
  if (!buckets) return false;
  for (int32_t b = 0; b < table.bucketCount; ++b) {
    for (JsonNode* node = table.buckets[b]; node;) {
      JsonNode* next = node->nextInBucket;
      const int32_t target = bucketOf(node->keyHash, count);
      node->nextInBucket = buckets[target];
      buckets[target] = node;
      node = next;
    }
  }
  heap->free(table.buckets, sizeof(JsonNode*) * table.bucketCount);
  table.buckets = buckets;
  table.bucketCount = count;
  table.threshold = static_cast<int32_t>(count * table.loadFactor);
  return true;
}

// Unlinks `member` from its bucket chain; false when it is not in the chain of its hash.
bool unlinkFromBucket(MemberTable& table, JsonNode* member) noexcept {
  if (!table.buckets) return false;
  JsonNode** link = &table.buckets[bucketOf(member->keyHash, table.bucketCount)];
  while (*link && *link != member) link = &(*link)->nextInBucket;
  if (!*link) return false;
  *link = member->nextInBucket;
  member->nextInBucket = nullptr;
  return true;
}

}  // namespace

WideText* newWideText(NodeHeap* heap, std::u16string_view text) noexcept {
  auto* wide = static_cast<WideText*>(heap->allocate(wideTextBytes(text.size())));
  if (!wide) return nullptr;
  wide->length = static_cast<uint32_t>(text.size());
  if (!text.empty()) std::memcpy(wide->units, text.data(), text.size() * sizeof(char16_t));
  return wide;
}

void freeWideText(NodeHeap* heap, WideText* text) noexcept {
  if (text) heap->free(text, wideTextBytes(text->length));
}

int32_t listAppend(NodeHeap* heap, NodeList& list, JsonNode* node) noexcept {
  if (list.count == list.capacity && !growList(heap, list)) return -1;
  list.items[list.count] = node;
  return list.count++;
}

int32_t listInsert(NodeHeap* heap, NodeList& list, int32_t index, JsonNode* node) noexcept {
  if (index < 0 || index > list.count) return -1;
  if (list.count == list.capacity && !growList(heap, list)) return -1;
  if (index < list.count) {
    std::memmove(list.items + index + 1, list.items + index, sizeof(JsonNode*) * (list.count - index));
  }
  list.items[index] = node;
  ++list.count;
  return index;
}

bool listRemoveAt(NodeList& list, int32_t index) noexcept {
  if (index < 0 || index >= list.count) return false;
  std::memmove(list.items + index, list.items + index + 1, sizeof(JsonNode*) * (list.count - index - 1));
  list.items[--list.count] = nullptr;
  return true;
}

int32_t listIndexOf(const NodeList& list, const JsonNode* node) noexcept {
  for (int32_t k = 0; k < list.count; ++k) {
    if (list.items[k] == node) return k;
  }
  return -1;
}

bool listRemove(NodeList& list, const JsonNode* node) noexcept { return listRemoveAt(list, listIndexOf(list, node)); }

uint32_t keyHash(std::u16string_view key) noexcept {
  // The sum of byte[j] * 31^j over the key's little-endian bytes, taken from the last byte down.
  // Each code unit contributes its high byte, then its low byte: h * 31 * 31 + high * 31 + low.
  uint32_t h = 0;
  for (size_t k = key.size(); k-- > 0;) {
    const uint32_t unit = key[k];
    h = h * 961 + ((unit >> 8) * 31 + (unit & 0xFF));
  }
  return h;
}

JsonNode* newObjectNode(NodeHeap* heap) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Object);
  if (node && !(node->value.table = newMemberTable(node->heap))) {
    freeNode(node);
    return nullptr;
  }
  return node;
}

JsonNode* newArrayNode(NodeHeap* heap) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Array);
  if (node && !(node->value.list = static_cast<NodeList*>(node->heap->allocate(sizeof(NodeList))))) {
    freeNode(node);
    return nullptr;
  }
  return node;
}

namespace {
JsonNode* newScalarNode(NodeHeap* heap, JsonKind kind, std::u16string_view textForm) noexcept {
  return allocateNode(heap, kind, &textForm);
}
}  // namespace

JsonNode* newNullNode(NodeHeap* heap) noexcept { return newScalarNode(heap, JsonKind::Null, u"null"); }

JsonNode* newBooleanNode(NodeHeap* heap, bool value) noexcept {
  JsonNode* node = newScalarNode(heap, JsonKind::Boolean, value ? u"true" : u"false");
  if (node) node->value.boolean = value ? 1 : 0;
  return node;
}

JsonNode* newRealNode(NodeHeap* heap, double value) noexcept {
  char16_t text[32];
  JsonNode* node = newScalarNode(heap, JsonKind::Real, {text, static_cast<size_t>(formatReal(value, text))});
  if (node) node->value.real = value;
  return node;
}

JsonNode* newIntegerNode(NodeHeap* heap, int64_t value) noexcept {
  char16_t text[24];
  JsonNode* node = newScalarNode(heap, JsonKind::Integer, {text, static_cast<size_t>(formatInteger(value, text))});
  if (node) node->value.integer = value;
  return node;
}

JsonNode* newNumberNode(NodeHeap* heap, JsonKind kind, int64_t integer, double real,
                        std::u16string_view token) noexcept {
  JsonNode* node = newScalarNode(heap, kind, token);
  if (!node) return nullptr;
  if (kind == JsonKind::Real) {
    node->value.real = real;
  } else {
    node->value.integer = integer;
  }
  return node;
}

JsonNode* newStringNode(NodeHeap* heap, std::u16string_view text) noexcept {
  return allocateNode(heap, JsonKind::String, &text);
}

JsonNode* newRawNode(NodeHeap* heap, std::u16string_view text) noexcept {
  return newScalarNode(heap, JsonKind::Raw, text);
}

void clearValue(JsonNode* node) noexcept {
  if (!node) return;
  DeadList dead;
  dropValue(node, dead);
  destroyDead(dead);
}

void emptyValue(JsonNode* node) noexcept {
  if (!node) return;
  NodeHeap* heap = node->heap;
  DeadList dead;
  if (node->kind == JsonKind::Array && node->value.list) {
    NodeList& list = *node->value.list;
    releaseElements(list, dead);
    if (list.items) std::memset(list.items, 0, sizeof(JsonNode*) * list.capacity);
    list.count = 0;
  } else if (node->kind == JsonKind::Object && node->value.table) {
    MemberTable& table = *node->value.table;
    releaseMembers(heap, table, dead);
    if (table.buckets) std::memset(table.buckets, 0, sizeof(JsonNode*) * table.bucketCount);
    if (table.order.items) std::memset(table.order.items, 0, sizeof(JsonNode*) * table.order.capacity);
    table.order.count = 0;
    table.memberCount = 0;
  } else if (node->kind == JsonKind::String) {
    freeNodeText(node, node->value.string);
    node->value.string = nullptr;
  } else {
    node->value.integer = 0;
  }
  freeNodeText(node, node->textForm);
  node->textForm = nullptr;
  destroyDead(dead);
}

int32_t addRef(JsonNode* node) noexcept {
  return node ? node->refCount.fetch_add(1, std::memory_order_relaxed) + 1 : 0;
}

int32_t release(JsonNode* node) noexcept {
  if (!node) return 0;
  const int32_t left = dropReference(node);
  if (left != 0) return left;
  detach(node);
  DeadList dead;
  dead.push(node);
  destroyDead(dead);
  return 0;
}

bool removeMember(JsonNode* object, JsonNode* member) noexcept {
  if (!object || object->kind != JsonKind::Object || !object->value.table || !member) return false;
  MemberTable& table = *object->value.table;
  if (!unlinkFromBucket(table, member)) return false;
  --table.memberCount;
  listRemove(table.order, member);
  freeWideText(object->heap, member->key);
  member->key = nullptr;
  member->keyHash = 0;
  member->parent = nullptr;
  return true;
}

JsonNode* removeElementAt(JsonNode* array, int32_t index) noexcept {
  if (!array || array->kind != JsonKind::Array || !array->value.list) return nullptr;
  JsonNode* element = array->value.list->at(index);
  if (!element) return nullptr;
  listRemoveAt(*array->value.list, index);
  element->parent = nullptr;
  return element;
}

void detach(JsonNode* node) noexcept {
  if (!node || !node->parent) return;
  JsonNode* parent = node->parent;
  if (parent->kind == JsonKind::Array && parent->value.list) {
    listRemove(*parent->value.list, node);
  } else if (parent->kind == JsonKind::Object) {
    removeMember(parent, node);
  }
  node->parent = nullptr;
}

bool makeObject(JsonNode* node) noexcept {
  if (!node) return false;
  if (node->kind == JsonKind::Object && node->value.table) return true;
  clearValue(node);
  node->kind = JsonKind::Object;
  node->value.table = newMemberTable(node->heap);
  return node->value.table != nullptr;
}

bool makeArray(JsonNode* node) noexcept {
  if (!node) return false;
  if (node->kind == JsonKind::Array && node->value.list) return true;
  clearValue(node);
  node->kind = JsonKind::Array;
  node->value.list = static_cast<NodeList*>(node->heap->allocate(sizeof(NodeList)));
  return node->value.list != nullptr;
}

bool setNull(JsonNode* node) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::Null;
  setTextForm(node, u"null");
  return true;
}

bool setBoolean(JsonNode* node, bool value) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::Boolean;
  node->value.boolean = value ? 1 : 0;
  setTextForm(node, value ? u"true" : u"false");
  return true;
}

bool setReal(JsonNode* node, double value) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::Real;
  node->value.real = value;
  char16_t text[32];
  setTextForm(node, {text, static_cast<size_t>(formatReal(value, text))});
  return true;
}

bool setInteger(JsonNode* node, int64_t value) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::Integer;
  node->value.integer = value;
  char16_t text[24];
  setTextForm(node, {text, static_cast<size_t>(formatInteger(value, text))});
  return true;
}

bool setRaw(JsonNode* node, std::u16string_view text) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::Raw;
  setTextForm(node, text);
  return true;
}

bool setString(JsonNode* node, std::u16string_view text) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = JsonKind::String;
  node->value.string = newWideText(node->heap, text);
  return true;
}

bool appendElement(JsonNode* array, JsonNode* child) noexcept {
  if (!array || !child) return false;
  if ((array->kind != JsonKind::Array || !array->value.list) && !makeArray(array)) return false;
  if (listAppend(array->heap, *array->value.list, child) < 0) return false;
  child->parent = array;
  return true;
}

bool insertElement(JsonNode* array, int32_t index, JsonNode* child) noexcept {
  if (!array || !child) return false;
  if ((array->kind != JsonKind::Array || !array->value.list) && !makeArray(array)) return false;
  if (listInsert(array->heap, *array->value.list, index, child) < 0) return false;
  child->parent = array;
  return true;
}

namespace {
JsonNode* findHashed(const MemberTable* table, std::u16string_view key, uint32_t h) noexcept {
  if (!table || !table->buckets) return nullptr;
  for (JsonNode* node = table->buckets[bucketOf(h, table->bucketCount)]; node; node = node->nextInBucket) {
    if (node->keyHash == h && viewOf(node->key) == key) return node;
  }
  return nullptr;
}
}  // namespace

JsonNode* findMember(const MemberTable* table, std::u16string_view key) noexcept {
  if (!table || !table->buckets) return nullptr;
  return findHashed(table, key, keyHash(key));
}

JsonNode* memberAt(const MemberTable* table, int32_t index) noexcept {
  return table ? table->order.at(index) : nullptr;
}

bool putMember(JsonNode* object, std::u16string_view key, JsonNode* child) noexcept {
  if (!object || !child) return false;
  if ((object->kind != JsonKind::Object || !object->value.table) && !makeObject(object)) return false;
  MemberTable& table = *object->value.table;
  NodeHeap* heap = object->heap;
  const uint32_t hash = keyHash(key);
  if (JsonNode* old = findHashed(&table, key, hash)) {
    if (old == child) {
      release(child);  // already the member: the reference handed over is one too many
      return true;
    }
    JsonNode** link = &table.buckets[bucketOf(old->keyHash, table.bucketCount)];
    while (*link != old) link = &(*link)->nextInBucket;
    *link = child;
    child->nextInBucket = old->nextInBucket;
    child->key = old->key;
    child->keyHash = old->keyHash;
    child->parent = object;
    table.order.items[listIndexOf(table.order, old)] = child;
    old->key = nullptr;
    old->keyHash = 0;
    old->nextInBucket = nullptr;
    old->parent = nullptr;
    release(old);
    return true;
  }
  if (!table.buckets) {
    table.buckets = static_cast<JsonNode**>(heap->allocate(sizeof(JsonNode*) * table.bucketCount));
    if (!table.buckets) return false;
  }
  if (table.memberCount >= table.threshold && !growTable(heap, table)) return false;
  WideText* keyText = newWideText(heap, key);
  if (!keyText) return false;
  if (listAppend(heap, table.order, child) < 0) {
    freeWideText(heap, keyText);
    return false;
  }
  child->key = keyText;
  child->keyHash = hash;
  const int32_t b = bucketOf(child->keyHash, table.bucketCount);
  child->nextInBucket = table.buckets[b];
  table.buckets[b] = child;
  child->parent = object;
  ++table.memberCount;
  return true;
}

}  // namespace corvalin::json_old
