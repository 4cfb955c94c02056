#include "json/node_reaper.h"

#include <cstring>
#include <iterator>

#include "json/narrow_keys.h"

namespace corvalin::json {

namespace {

std::size_t nodeBytes(const JsonNode* node) { return node->isMemberShaped() ? sizeof(MemberNode) : sizeof(JsonNode); }
bool isLarge(std::size_t bytes) { return NodeHeap::roundUp(bytes) > NodeHeap::kLargest; }

// Calls visit(block, bytes) for every block the value of a node (or image) holds, contained
// blocks first; a visit that frees its block answers true and the field that held it is cleared.
template <typename Holder, typename Visit>
void visitValueBlocks(Holder* node, Visit&& visit) {
  auto one = [&visit](auto*& field, std::size_t bytes) {
    if (visit(static_cast<void*>(field), bytes)) field = nullptr;
  };
  switch (node->kind) {
    case JsonKind::String:
      if (node->value.string) one(node->value.string, wideTextBytes(node->value.string->length));
      break;
    case JsonKind::Raw:
      if (node->value.text) one(node->value.text, wideTextBytes(node->value.text->length));
      break;
    case JsonKind::Real:
    case JsonKind::Integer:
      if ((node->flags & kTokenNumber) && node->value.token) {
        one(node->value.token, numberTokenBytes(node->value.token->length));
      }
      break;
    case JsonKind::Array:
      if (!(node->flags & kRunChildren) && node->value.list) {
        NodeList* list = node->value.list;
        if (list->items) one(list->items, pointerBytes(list->capacity));
        one(node->value.list, sizeof(NodeList));
      }
      break;
    case JsonKind::Object:
      if (!(node->flags & kRunChildren) && node->value.table) {
        MemberTable* table = node->value.table;
        if (table->order.items) one(table->order.items, pointerBytes(table->order.capacity));
        if (table->buckets) one(table->buckets, sizeof(int32_t) * table->bucketCount);
        if (table->narrowKeys) one(table->narrowKeys, narrowKeysBytes(table->narrowKeys));
        one(node->value.table, sizeof(MemberTable));
      }
      break;
    default:
      break;
  }
}

// Frees small blocks of one heap, many under one lock.
class BlockBatch {
 public:
  explicit BlockBatch(NodeHeap* heap) : heap_(heap) {}
  ~BlockBatch() { flush(); }
  void add(void* block, std::size_t bytes) {
    blocks_[count_++] = {block, bytes};
    if (count_ == kSize) flush();
  }
  void flush() {
    if (count_ > 0) heap_->freeBlocks(blocks_, count_);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kSize = 64;
  NodeHeap* heap_;
  NodeHeap::Block blocks_[kSize];
  std::size_t count_ = 0;
};

}  // namespace

void NodeReaper::queue(JsonNode* node) noexcept {
  if (!heap_) heap_ = heapOf(node);
  node->parent = pending_;
  pending_ = node;
}

// A scalar whose value holds no block: dead, it needs nothing but its own block freed.
bool isBareScalar(const JsonNode* node) {
  switch (node->kind) {
    case JsonKind::Null:
    case JsonKind::Boolean:
      return true;
    case JsonKind::Real:
    case JsonKind::Integer:
      return !(node->flags & kTokenNumber);
    default:
      return false;
  }
}

void NodeReaper::dropChild(JsonNode* child) noexcept {
  child->parent = nullptr;
  if (dropReference(child) == 0) {
    if (!heap_) heap_ = heapOf(child);
    if (isBareScalar(child) && NodeHeap::of(child) == heap_) {
      if (child->isMemberShaped() && asMember(child)->keyText) dropDeadKey(asMember(child)->keyText);
      child->parent = dead_;
      dead_ = child;
      ++buried_;
    } else {
      queue(child);
    }
    return;
  }
  if (child->isMemberShaped() && asMember(child)->keyText) {
    dropKey(asMember(child)->keyText);
    clearMemberFields(child);
  }
}

template <typename Holder>
void NodeReaper::dropChildren(Holder& container) noexcept {
  if (container.kind != JsonKind::Array && container.kind != JsonKind::Object) return;
  if (container.flags & kRunChildren) {
    for (int32_t k = 0; k < container.aux; ++k) dropChild(runChildAt(container.kind, container.value.run, k));
    return;
  }
  if (!container.value.list) return;
  const NodeList& list = container.kind == JsonKind::Array ? *container.value.list : container.value.table->order;
  for (int32_t k = 0; k < list.count; ++k) dropChild(list.items[k]);
}

void NodeReaper::dropImage(NodeHeap* heap, NodeImage& image) noexcept {
  dropChildren(image);
  visitValueBlocks(&image, [heap](void* block, std::size_t bytes) {
    heap->free(block, bytes);
    return true;
  });
  dropKey(image.key);
  image.key = nullptr;
}

void NodeReaper::dropLiveValue(JsonNode* node) noexcept {
  dropChildren(*node);
  NodeHeap* heap = heapOf(node);
  visitValueBlocks(node, [heap](void* block, std::size_t bytes) {
    heap->free(block, bytes);
    return true;
  });
  node->value.integer = 0;
  node->aux = 0;
  node->flags &= kMemberShape;
}

void NodeReaper::emptyLiveValue(JsonNode* node) noexcept {
  if (node->kind == JsonKind::Array || node->kind == JsonKind::Object) {
    if (!hasContainer(node)) return;
    dropChildren(*node);
    if (node->flags & kRunChildren) {
      node->value.run = nullptr;
      node->aux = 0;
    } else if (node->kind == JsonKind::Array) {
      NodeList& list = *node->value.list;
      if (list.items) std::memset(list.items, 0, pointerBytes(list.capacity));
      list.count = 0;
    } else {
      MemberTable& table = *node->value.table;
      if (table.buckets) std::memset(table.buckets, 0, sizeof(int32_t) * table.bucketCount);
      if (table.order.items) std::memset(table.order.items, 0, pointerBytes(table.order.capacity));
      table.order.count = 0;
      table.memberCount = 0;
      dropNarrowKeys(table);
    }
    return;
  }
  dropLiveValue(node);
}

void NodeReaper::bury(JsonNode* node) noexcept {
  NodeHeap* heap = heapOf(node);
  // Blocks of the heap whose dead wait for the end are freed then, or not at all when the heap
  // goes whole; everything else is freed now.
  const bool defer = heap == heap_;
  dropChildren(*node);
  visitValueBlocks(node, [heap, defer](void* block, std::size_t bytes) {
    if (defer && !isLarge(bytes)) return false;
    heap->free(block, bytes);
    return true;
  });
  if (node->isMemberShaped() && asMember(node)->keyText) dropDeadKey(asMember(node)->keyText);
  if (defer) {
    node->parent = dead_;
    dead_ = node;
    ++buried_;
  } else {
    heap->freeNode(node, nodeBytes(node));
  }
}

void NodeReaper::dropDeadKey(KeyText* key) noexcept {
  // Only keys of the heap whose dead wait for the end: another heap may end before that.
  if (isLarge(keyBytes(key)) || NodeHeap::of(key) != heap_) {
    dropKey(key);
    return;
  }
  const auto slot = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 4) % std::size(keyDrops_));
  KeyDrops& drops = keyDrops_[slot];
  if (keyDropsInUse_ & (1u << slot)) {
    if (drops.key == key) {
      ++drops.count;
      return;
    }
    applyKeyDrops(drops);
  }
  keyDropsInUse_ |= 1u << slot;
  drops = {key, 1};
}

void NodeReaper::applyKeyDrops(const KeyDrops& drops) noexcept {
  if (drops.key->refs.fetch_sub(drops.count, std::memory_order_acq_rel) == drops.count) freeKey(drops.key);
}

void NodeReaper::applyAllKeyDrops() noexcept {
  for (uint32_t slot = 0; slot < std::size(keyDrops_); ++slot) {
    if (keyDropsInUse_ & (1u << slot)) applyKeyDrops(keyDrops_[slot]);
  }
  keyDropsInUse_ = 0;
}

void NodeReaper::freeBuried() noexcept {
  if (dead_ && heap_->discardIfOnly(buried_)) {
    keyDropsInUse_ = 0;  // the heap went whole with its dead nodes and the keys it held
  } else if (dead_) {
    {
      BlockBatch batch(heap_);
      for (JsonNode* node = dead_; node;) {
        JsonNode* next = node->parent;
        visitValueBlocks(node, [&batch](void* block, std::size_t bytes) {
          batch.add(block, bytes);
          return false;
        });
        batch.add(node, nodeBytes(node));
        node = next;
      }
    }
    applyAllKeyDrops();  // before the dead are forgotten: that may end the heap the keys go to
    heap_->forgetNodes(buried_);
  } else {
    applyAllKeyDrops();
  }
  dead_ = nullptr;
  buried_ = 0;
}

void NodeReaper::finish() noexcept {
  while (JsonNode* node = pending_) {
    pending_ = node->parent;
    bury(node);
  }
  freeBuried();
  heap_ = nullptr;
}

}  // namespace corvalin::json
