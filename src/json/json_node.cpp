#include "json/json_node.h"

#include <cstring>
#include <new>

#include "json/escapes.h"
#include "json/narrow_keys.h"
#include "json/node_reaper.h"
#include "json/number_text.h"
#include "json/packed_number.h"

namespace corvalin::json {

static_assert(sizeof(JsonNode) == 24, "a node is three words on 64-bit targets and padded to 24 bytes on 32-bit ones");
// allocateNode gives every node this larger shape, whatever its kind, so this bounds the cost of
// each node made here.
static_assert(sizeof(MemberNode) <= 40);

namespace {

constexpr int32_t kFirstCapacity = 8;
// Bucket counts run 11, 23, 47 and so on, always 12 * 2^k - 1. bucketIndex works only for counts
// of this form, so the first count and the growth step cannot be changed alone.
constexpr int32_t kFirstBucketCount = 11;
// A table grows when its members reach three quarters of its buckets.
constexpr int32_t thresholdFor(int32_t bucketCount) noexcept {
  // The product is taken in 64 bits because three times a large bucket count overflows 32. 11
  // buckets give a threshold of 8, 23 give 17.
  return static_cast<int32_t>(int64_t{bucketCount} * 3 / 4);
}

// Includes one unit for the terminator. Allocation and freeing both take their size from here and
// must agree.
std::size_t keyTextBytes(std::size_t length) { return offsetof(KeyText, units) + (length + 1) * sizeof(char16_t); }

bool growList(NodeHeap* heap, NodeList& list) noexcept {
  const int32_t capacity = list.capacity == 0 ? kFirstCapacity : list.capacity * 2 + 1;
  auto* items = static_cast<JsonNode**>(heap->allocate(pointerBytes(capacity)));
  if (!items) return false;
  if (list.count > 0) std::memcpy(items, list.items, pointerBytes(list.count));
  heap->free(list.items, pointerBytes(list.capacity));
  list.items = items;
  list.capacity = capacity;
  return true;
}

int32_t bucketOf(uint32_t hash, int32_t bucketCount) { return bucketIndex(hash, bucketCount); }

// Only the nonzero fields are set; the null buckets and zero counts must come zeroed from
// allocate. Without buckets a lookup scans the order list, and the bucket count merely sets the
// threshold until the first growth.
MemberTable* newMemberTable(NodeHeap* heap) noexcept {
  auto* table = static_cast<MemberTable*>(heap->allocate(sizeof(MemberTable)));
  if (!table) return nullptr;
  table->bucketCount = kFirstBucketCount;
  table->threshold = thresholdFor(kFirstBucketCount);
  return table;
}

// A member-shaped node of the kind, zero otherwise, with one reference.
JsonNode* allocateNode(NodeHeap* heap, JsonKind kind, uint8_t flags = 0) noexcept {
  // Without a heap the node gets one of its own, so callers must go on with node->heap and not
  // with the pointer they passed in.
  NodeHeap* ownHeap = nullptr;
  if (!heap) {
    heap = ownHeap = NodeHeap::create();
    if (!heap) return nullptr;
  }
  void* memory = heap->allocateNode(sizeof(MemberNode));
  if (!memory) {
    if (ownHeap) ownHeap->discard();
    return nullptr;
  }
  auto* node = new (memory) MemberNode{};
  // A new node has no parent yet; linkChild takes it out of this count and unlinkChild puts it
  // back.
  heap->countParentless(1);
  node->refCount.store(1, std::memory_order_relaxed);
  node->kind = kind;
  node->flags = static_cast<uint8_t>(kMemberShape | flags);
  return node;
}

// Frees a node that was never shared or inserted, with nothing of its value.
void freeBareNode(JsonNode* node) noexcept { NodeHeap::of(node)->freeNode(node, sizeof(MemberNode)); }

// Finds the order index of the member with the key, or -1.
int32_t indexOfKey(const MemberTable& table, std::u16string_view key, uint32_t h) noexcept {
  if (table.buckets) {
    // Links hold the order index plus one, so that 0 can end a chain: a link of 5 means items[4].
    for (int32_t link = table.buckets[bucketOf(h, table.bucketCount)]; link != 0;) {
      const MemberNode* member = asMember(table.order.items[link - 1]);
      if (member->keyHash == h && viewOf(member->keyText) == key) return link - 1;
      link = member->nextInBucket;
    }
    return -1;
  }
  for (int32_t k = 0; k < table.order.count; ++k) {
    const MemberNode* member = asMember(table.order.items[k]);
    if (member->keyHash == h && viewOf(member->keyText) == key) return k;
  }
  return -1;
}

JsonNode* findInRun(const JsonNode* object, std::u16string_view key, uint32_t h) noexcept {
  // Members in a run are spaced by the size of MemberNode, so the pointer must be cast before it
  // is indexed.
  const auto* members = static_cast<const MemberNode*>(object->value.run);
  for (int32_t k = 0; k < object->aux; ++k) {
    if (members[k].keyHash == h && viewOf(members[k].keyText) == key) return const_cast<MemberNode*>(members + k);
  }
  return nullptr;
}

// The first growth goes from no buckets at all straight to 23. If the allocation fails, the old
// buckets remain in use.
bool growTable(NodeHeap* heap, MemberTable& table) noexcept {
  const int32_t count = table.bucketCount * 2 + 1;
  auto* buckets = static_cast<int32_t*>(heap->allocate(sizeof(int32_t) * count));
  if (!buckets) return false;
  if (table.buckets) heap->free(table.buckets, sizeof(int32_t) * table.bucketCount);
  table.buckets = buckets;
  table.bucketCount = count;
  table.threshold = thresholdFor(count);
  // A member's bucket depends on the bucket count, so all chains have to be built again.
  rebuildBuckets(table);
  return true;
}

// Gives an unpacked run's children the list or table that will hold them.
bool unpackElements(JsonNode* array) noexcept {
  NodeHeap* heap = heapOf(array);
  const int32_t count = array->aux;
  auto* list = static_cast<NodeList*>(heap->allocate(sizeof(NodeList)));
  if (!list) return false;
  const int32_t capacity = count < kFirstCapacity ? kFirstCapacity : count;
  list->items = static_cast<JsonNode**>(heap->allocate(pointerBytes(capacity)));
  if (!list->items) {
    heap->free(list, sizeof(NodeList));
    return false;
  }
  list->capacity = capacity;
  list->count = count;
  for (int32_t k = 0; k < count; ++k) list->items[k] = elementOfRun(array->value.run, k);
  array->value.list = list;
  array->flags &= static_cast<uint8_t>(~kRunChildren);
  array->aux = 0;
  return true;
}

bool unpackMembers(JsonNode* object) noexcept {
  NodeHeap* heap = heapOf(object);
  const int32_t count = object->aux;
  MemberTable* table = newMemberTable(heap);
  if (!table) return false;
  table->order.items = static_cast<JsonNode**>(heap->allocate(pointerBytes(kFirstCapacity)));
  if (!table->order.items) {
    heap->free(table, sizeof(MemberTable));
    return false;
  }
  table->order.capacity = kFirstCapacity;
  table->order.count = count;
  table->memberCount = count;
  auto* members = static_cast<MemberNode*>(object->value.run);
  for (int32_t k = 0; k < count; ++k) table->order.items[k] = members + k;
  object->value.table = table;
  object->flags &= static_cast<uint8_t>(~kRunChildren);
  object->aux = 0;
  return true;
}

// A child takes its place in a container; heaps whose nodes meet learn that their trees mix.
void linkChild(JsonNode* container, JsonNode* child) {
  NodeHeap* childHeap = heapOf(child);
  NodeHeap* containerHeap = heapOf(container);
  if (childHeap != containerHeap) {
    childHeap->markShared();
    containerHeap->markShared();
  }
  childHeap->countParentless(-1);
  child->parent = container;
}

void unlinkChild(JsonNode* child) {
  if (!child->parent) return;
  child->parent = nullptr;
  heapOf(child)->countParentless(1);
}

}  // namespace

WideText* newWideText(NodeHeap* heap, std::u16string_view text) noexcept {
  void* memory = heap->allocate(wideTextBytes(text.size()));
  return memory ? writeWideText(memory, text) : nullptr;
}

std::size_t numberTokenBytes(std::size_t length) noexcept { return offsetof(NumberToken, bytes) + length; }

KeyText* newKeyText(NodeHeap* heap, std::u16string_view key, uint32_t hash) noexcept {
  void* memory = heap->allocate(keyTextBytes(key.size()));
  if (!memory) return nullptr;
  auto* text = new (memory) KeyText;
  text->refs.store(1, std::memory_order_relaxed);
  text->hash = hash;
  text->length = static_cast<uint32_t>(key.size());
  text->lastContainer = 0;
  text->plain = needsNoEscape(key);
  if (!key.empty()) std::memcpy(text->units, key.data(), key.size() * sizeof(char16_t));
  text->units[key.size()] = u'\0';
  return text;
}

// Returns true when the caller held the last reference and has to free the key. A count of 1 means
// nobody else can hold it, so the atomic decrement is skipped.
bool releaseKeyReference(KeyText* key) noexcept {
  return key->refs.load(std::memory_order_acquire) == 1 || key->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

std::size_t keyBytes(const KeyText* key) noexcept { return keyTextBytes(key->length); }

// The key finds its own heap, since it need not come from its member's: putMember passes the key
// of a replaced member on to a child that may live in another heap.
void freeKey(KeyText* key) noexcept { NodeHeap::freeFromItsHeap(key, keyBytes(key)); }

void dropKey(KeyText* key) noexcept {
  if (key && releaseKeyReference(key)) freeKey(key);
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
    std::memmove(list.items + index + 1, list.items + index, pointerBytes(list.count - index));
  }
  list.items[index] = node;
  ++list.count;
  return index;
}

bool listRemoveAt(NodeList& list, int32_t index) noexcept {
  if (index < 0 || index >= list.count) return false;
  std::memmove(list.items + index, list.items + index + 1, pointerBytes(list.count - index - 1));
  list.items[--list.count] = nullptr;
  return true;
}

int32_t listIndexOf(const NodeList& list, const JsonNode* node) noexcept {
  for (int32_t k = 0; k < list.count; ++k) {
    if (list.items[k] == node) return k;
  }
  return -1;
}

// For a node that is not in the list the index is -1, which listRemoveAt refuses.
bool listRemove(NodeList& list, const JsonNode* node) noexcept { return listRemoveAt(list, listIndexOf(list, node)); }

// Gives the sizes that adding this many distinct keys one by one would reach: 8 members keep 11
// buckets with threshold 8, 9 need 23 with 17, and 18 need 47 with 35.
void growthFor(int32_t members, int32_t& bucketCount, int32_t& threshold) noexcept {
  bucketCount = kFirstBucketCount;
  threshold = thresholdFor(kFirstBucketCount);
  // The k-th new key grows the table first when k - 1 members already reach the threshold.
  while (members - 1 >= threshold) {
    bucketCount = bucketCount * 2 + 1;
    threshold = thresholdFor(bucketCount);
  }
}

// Must run after any change of the order indices, since the links are made from them. Each member
// is put at the head of its chain, so later members are found first.
void rebuildBuckets(MemberTable& table) noexcept {
  if (!table.buckets) return;
  std::memset(table.buckets, 0, sizeof(int32_t) * table.bucketCount);
  for (int32_t k = 0; k < table.order.count; ++k) {
    MemberNode* member = asMember(table.order.items[k]);
    int32_t& head = table.buckets[bucketOf(member->keyHash, table.bucketCount)];
    member->nextInBucket = head;
    head = k + 1;
  }
}

namespace {

// Division by the bucket counts 12 * 2^k - 1 as a multiplication: for a divisor d with
// 2^(l-1) < d < 2^l and a dividend below 2^31, floor(a * m / 2^(31 + l)) with
// m = floor(2^(31 + l) / d) + 1 is floor(a / d).
struct BucketDivisors {
  // 28 entries cover every bucket count of this form that fits int32_t; the last is 12 * 2^27 - 1
  // = 1610612735. For k = 0, d is 11, l is 4, the shift is 35 and the multiplier 3123612579.
  uint32_t magic[28] = {};
  uint8_t shift[28] = {};
  constexpr BucketDivisors() {
    for (int k = 0; k < 28; ++k) {
      const uint64_t d = (uint64_t{12} << k) - 1;
      int l = 0;
      while ((uint64_t{1} << l) < d) ++l;
      shift[k] = static_cast<uint8_t>(31 + l);
      magic[k] = static_cast<uint32_t>((uint64_t{1} << (31 + l)) / d + 1);
    }
  }
};
constexpr BucketDivisors kBucketDivisors;

}  // namespace

// Computes the hash without its top bit modulo the bucket count; dropping that bit keeps the
// dividend below 2^31, as the multipliers require. For hash 100 and 11 buckets, k is 0, the
// quotient is 9 and the result 100 - 99 = 1.
int32_t bucketIndex(uint32_t hash, int32_t bucketCount) noexcept {
  const uint32_t a = hash & 0x7FFFFFFFu;
  const auto d = static_cast<uint32_t>(bucketCount);
  const int k = __builtin_ctz(d + 1) - 2;  // d + 1 = 12 * 2^k = 3 * 2^(k + 2)
  const auto quotient = static_cast<uint32_t>((uint64_t{a} * kBucketDivisors.magic[k]) >> kBucketDivisors.shift[k]);
  return static_cast<int32_t>(a - quotient * d);
}

uint32_t keyHash(std::u16string_view key) noexcept {
  // The sum of byte[j] * 31^j over the key's little-endian bytes, taken from the last byte down.
  // Each code unit contributes its high byte, then its low byte: h * 31 * 31 + high * 31 + low.
  uint32_t h = 0;
  // For "ab" the loop takes b first, giving 98, then a, giving 98 * 961 + 97 = 94275. Overflow
  // wraps modulo 2^32, and the empty key hashes to 0.
  for (size_t k = key.size(); k-- > 0;) {
    const uint32_t unit = key[k];
    h = h * 961 + ((unit >> 8) * 31 + (unit & 0xFF));
  }
  return h;
}

JsonNode* newObjectNode(NodeHeap* heap) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Object);
  if (node && !(node->value.table = newMemberTable(heapOf(node)))) {
    freeBareNode(node);
    return nullptr;
  }
  return node;
}

JsonNode* newArrayNode(NodeHeap* heap) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Array);
  if (node && !(node->value.list = static_cast<NodeList*>(heapOf(node)->allocate(sizeof(NodeList))))) {
    freeBareNode(node);
    return nullptr;
  }
  return node;
}

// Literals and numbers need kHasTextForm, because textFormOf yields no text for them without it.
JsonNode* newNullNode(NodeHeap* heap) noexcept { return allocateNode(heap, JsonKind::Null, kHasTextForm); }

JsonNode* newBooleanNode(NodeHeap* heap, bool value) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Boolean, kHasTextForm);
  if (node) node->value.boolean = value ? 1 : 0;
  return node;
}

JsonNode* newRealNode(NodeHeap* heap, double value) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Real, kHasTextForm);
  if (node) node->value.real = value;
  return node;
}

JsonNode* newIntegerNode(NodeHeap* heap, int64_t value) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Integer, kHasTextForm);
  if (node) node->value.integer = value;
  return node;
}

JsonNode* newStringNode(NodeHeap* heap, std::u16string_view text) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::String);
  if (node && !(node->value.string = newWideText(heapOf(node), text))) {
    freeBareNode(node);
    return nullptr;
  }
  return node;
}

JsonNode* newRawNode(NodeHeap* heap, std::u16string_view text) noexcept {
  JsonNode* node = allocateNode(heap, JsonKind::Raw);
  if (node && !(node->value.text = newWideText(heapOf(node), text))) {
    freeBareNode(node);
    return nullptr;
  }
  return node;
}

// The node itself survives; the make and set functions call this before they store a new kind.
void clearValue(JsonNode* node) noexcept {
  if (!node) return;
  NodeReaper reaper;
  reaper.dropLiveValue(node);
  reaper.finish();
}

void emptyValue(JsonNode* node) noexcept {
  if (!node) return;
  NodeReaper reaper;
  reaper.emptyLiveValue(node);
  reaper.finish();
}

int32_t addRef(JsonNode* node) noexcept {
  if (!node) return 0;
  heapOf(node)->markShared();
  return node->refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t release(JsonNode* node) noexcept {
  if (!node) return 0;
  const int32_t left = NodeReaper::dropReference(node);
  if (left != 0) return left;
  if (node->parent) {
    detach(node);
    if (node->parent) {
      // Out of memory while unpacking the parent's run: the node stays where it is, held by it.
      node->refCount.store(1, std::memory_order_relaxed);
      return 1;
    }
  }
  NodeHeap* heap = heapOf(node);
  if (heap->holdsOneTree()) {
    heap->discard();  // the root of the one tree the heap holds: everything dies with it
    return 0;
  }
  heap->countParentless(-1);
  NodeReaper reaper;
  reaper.queue(node);
  reaper.finish();
  return 0;
}

// Has to succeed before value.list or value.table is used. A failure leaves the run intact and
// readable.
bool unpackRun(JsonNode* container) noexcept {
  if (!(container->flags & kRunChildren)) return true;
  return container->kind == JsonKind::Array ? unpackElements(container) : unpackMembers(container);
}

namespace {
// Takes a member out of an unpacked Object's table; false when it is not there.
bool takeOutOfTable(MemberTable& table, JsonNode* member) noexcept {
  if (!listRemove(table.order, member)) return false;
  --table.memberCount;
  rebuildBuckets(table);
  dropNarrowKeys(table);
  dropKey(asMember(member)->keyText);
  clearMemberFields(member);
  unlinkChild(member);
  return true;
}
}  // namespace

bool removeMember(JsonNode* object, JsonNode* member) noexcept {
  return isObject(object) && member && unpackRun(object) && takeOutOfTable(*object->value.table, member);
}

JsonNode* removeElementAt(JsonNode* array, int32_t index) noexcept {
  // The range is checked before unpacking, so a bad index does not cost a run its compact form.
  if (!isArray(array) || !childAtIndex(array, index) || !unpackRun(array)) return nullptr;
  JsonNode* element = array->value.list->at(index);
  listRemoveAt(*array->value.list, index);
  unlinkChild(element);
  return element;
}

void detach(JsonNode* node) noexcept {
  if (!node || !node->parent) return;
  JsonNode* parent = node->parent;
  if (parent->kind == JsonKind::Array && hasContainer(parent)) {
    // A node no longer in its parent's container is left alone.
    if (!unpackRun(parent)) return;
    listRemove(*parent->value.list, node);
  } else if (parent->kind == JsonKind::Object && hasContainer(parent)) {
    if (!unpackRun(parent)) return;
    takeOutOfTable(*parent->value.table, node);
  }
  unlinkChild(node);
}

// The new container or text is allocated before the old value goes, so that a node whose change
// ran out of memory keeps its value.
bool makeObject(JsonNode* node) noexcept {
  if (!node) return false;
  if (isObject(node)) return true;
  MemberTable* table = newMemberTable(heapOf(node));
  if (!table) return false;
  clearValue(node);
  node->kind = JsonKind::Object;
  node->value.table = table;
  return true;
}

bool makeArray(JsonNode* node) noexcept {
  if (!node) return false;
  if (isArray(node)) return true;
  auto* list = static_cast<NodeList*>(heapOf(node)->allocate(sizeof(NodeList)));
  if (!list) return false;
  clearValue(node);
  node->kind = JsonKind::Array;
  node->value.list = list;
  return true;
}

namespace {
bool setScalar(JsonNode* node, JsonKind kind) noexcept {
  if (!node) return false;
  clearValue(node);
  node->kind = kind;
  node->flags |= kHasTextForm;
  return true;
}

bool setText(JsonNode* node, JsonKind kind, std::u16string_view text) noexcept {
  if (!node) return false;
  WideText* wide = newWideText(heapOf(node), text);
  if (!wide) return false;
  clearValue(node);
  node->kind = kind;
  (kind == JsonKind::String ? node->value.string : node->value.text) = wide;
  return true;
}
}  // namespace

bool setNull(JsonNode* node) noexcept { return setScalar(node, JsonKind::Null); }

bool setBoolean(JsonNode* node, bool value) noexcept {
  if (!setScalar(node, JsonKind::Boolean)) return false;
  node->value.boolean = value ? 1 : 0;
  return true;
}

bool setReal(JsonNode* node, double value) noexcept {
  if (!setScalar(node, JsonKind::Real)) return false;
  node->value.real = value;
  return true;
}

bool setInteger(JsonNode* node, int64_t value) noexcept {
  if (!setScalar(node, JsonKind::Integer)) return false;
  node->value.integer = value;
  return true;
}

bool setRaw(JsonNode* node, std::u16string_view text) noexcept { return setText(node, JsonKind::Raw, text); }

bool setString(JsonNode* node, std::u16string_view text) noexcept { return setText(node, JsonKind::String, text); }

bool appendElement(JsonNode* array, JsonNode* child) noexcept {
  if (!array || !child) return false;
  if (!isArray(array) && !makeArray(array)) return false;
  if (!unpackRun(array) || listAppend(heapOf(array), *array->value.list, child) < 0) return false;
  linkChild(array, child);
  return true;
}

bool insertElement(JsonNode* array, int32_t index, JsonNode* child) noexcept {
  if (!array || !child) return false;
  if (!isArray(array) && !makeArray(array)) return false;
  if (!unpackRun(array) || listInsert(heapOf(array), *array->value.list, index, child) < 0) return false;
  linkChild(array, child);
  return true;
}

JsonNode* findMember(const MemberTable* table, std::u16string_view key) noexcept {
  if (!table) return nullptr;
  const int32_t index = indexOfKey(*table, key, keyHash(key));
  return index < 0 ? nullptr : table->order.items[index];
}

JsonNode* findMember(const JsonNode* node, std::u16string_view key) noexcept {
  if (!isObject(node)) return nullptr;
  // A run has no table, so it is searched directly and lookups never force an unpacking. The node
  // returned is still owned by the object.
  if (node->flags & kRunChildren) return findInRun(node, key, keyHash(key));
  return findMember(node->value.table, key);
}

JsonNode* memberAt(const MemberTable* table, int32_t index) noexcept {
  return table ? table->order.at(index) : nullptr;
}

bool putMember(JsonNode* object, std::u16string_view key, JsonNode* child) noexcept {
  if (!object || !child || !child->isMemberShaped()) return false;
  if (!isObject(object) && !makeObject(object)) return false;
  if (!unpackRun(object)) return false;
  MemberTable& table = *object->value.table;
  NodeHeap* heap = heapOf(object);
  const uint32_t hash = keyHash(key);
  const int32_t index = indexOfKey(table, key, hash);
  if (index >= 0) {
    JsonNode* old = table.order.items[index];
    if (old == child) {
      release(child);  // already the member: the reference handed over is one too many
      return true;
    }
    // The child takes the old member's key, hash and chain place; the buckets name the index.
    MemberNode* incoming = asMember(child);
    incoming->keyText = asMember(old)->keyText;
    incoming->keyHash = asMember(old)->keyHash;
    incoming->nextInBucket = asMember(old)->nextInBucket;
    linkChild(object, child);
    table.order.items[index] = child;
    clearMemberFields(old);
    unlinkChild(old);
    release(old);
    return true;
  }
  if (table.memberCount >= table.threshold && !growTable(heap, table)) return false;
  KeyText* keyText = newKeyText(heap, key, hash);
  if (!keyText) return false;
  const int32_t at = listAppend(heap, table.order, child);
  if (at < 0) {
    dropKey(keyText);
    return false;
  }
  MemberNode* member = asMember(child);
  member->keyText = keyText;
  member->keyHash = hash;
  member->nextInBucket = 0;
  if (table.buckets) {
    int32_t& head = table.buckets[bucketOf(hash, table.bucketCount)];
    member->nextInBucket = head;
    head = at + 1;
  }
  linkChild(object, child);
  ++table.memberCount;
  return true;
}

double realValueOf(const JsonNode* node) noexcept {
  if (!node) return 0;
  // Integers convert, and beyond 2^53 they may be rounded. The reverse does not hold:
  // integerValueOf gives 0 for a real.
  if (node->kind == JsonKind::Integer) return static_cast<double>(integerValueOf(node));
  if (node->kind != JsonKind::Real) return 0;
  // A number is held as packed digits, as a token or as a plain value. The flags must be tested
  // before value.real is read, as all three share storage.
  if (node->flags & kDigitsNumber) return realFromPacked(node->value.digits, node->aux);
  if (node->flags & kTokenNumber) return node->value.token->value.real;
  return node->value.real;
}

int64_t integerValueOf(const JsonNode* node) noexcept {
  if (!node || node->kind != JsonKind::Integer) return 0;
  if (node->flags & kDigitsNumber) return integerFromPacked(node->value.digits, node->aux);
  if (node->flags & kTokenNumber) return node->value.token->value.integer;
  return node->value.integer;
}

bool booleanValueOf(const JsonNode* node) noexcept {
  return node && node->kind == JsonKind::Boolean && node->value.boolean != 0;
}

// Fills at most one of the two views. They may point into the form's own buffer or into the node,
// so both must outlive their use. Strings and containers give two empty views.
void textFormOf(const JsonNode* node, TextForm& form) noexcept {
  form.ascii = {};
  form.wide = {};
  if (!node) return;
  switch (node->kind) {
    case JsonKind::Raw:
      form.wide = viewOf(node->value.text);
      return;
    case JsonKind::Null:
      if (node->flags & kHasTextForm) form.ascii = "null";
      return;
    case JsonKind::Boolean:
      if (node->flags & kHasTextForm) form.ascii = node->value.boolean ? "true" : "false";
      return;
    case JsonKind::Real:
    case JsonKind::Integer:
      if (!(node->flags & kHasTextForm)) return;
      if (node->flags & kDigitsNumber) {
        static_assert(sizeof form.buffer >= kPackedTextRoom);
        form.ascii = {form.buffer, static_cast<size_t>(unpackNumber(node->value.digits, node->aux, form.buffer))};
      } else if (node->flags & kTokenNumber) {
        // The token's stored text is returned as it is, without formatting the value again.
        form.ascii = node->value.token->view();
      } else if (node->kind == JsonKind::Real) {
        form.ascii = {form.buffer, static_cast<size_t>(formatReal(node->value.real, form.buffer))};
      } else {
        form.ascii = {form.buffer, static_cast<size_t>(formatInteger(node->value.integer, form.buffer))};
      }
      return;
    default:
      return;
  }
}

}  // namespace corvalin::json
