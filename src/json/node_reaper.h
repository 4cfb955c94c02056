// Releasing nodes. Dropping the references a container holds may kill a whole subtree: the
// reaper queues the dead nodes, releases their children in turn (no recursion), and then frees
// their blocks. When the dead nodes are all that their heap still holds (a document dropped by
// its last handle), the heap is discarded whole and no block is freed one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/json_node.h"

namespace corvalin::json {

// Key references, for the reaper: true when the reference dropped was the last.
bool releaseKeyReference(KeyText* key) noexcept;
void freeKey(KeyText* key) noexcept;
std::size_t keyBytes(const KeyText* key) noexcept;

class NodeReaper {
 public:
  NodeReaper() = default;
  NodeReaper(const NodeReaper&) = delete;
  NodeReaper& operator=(const NodeReaper&) = delete;

  // Drops one reference and returns the count left. The sole holder of a node needs no atomic
  // read-modify-write: nobody else can take or drop a reference meanwhile.
  static int32_t dropReference(JsonNode* node) noexcept {
    if (node->refCount.load(std::memory_order_acquire) == 1) {
      node->refCount.store(0, std::memory_order_relaxed);
      return 0;
    }
    return node->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  }

  // A node whose count reached zero and that is out of its container.
  void queue(JsonNode* node) noexcept;
  // Drops the reference a container held on a child it no longer holds: the child is detached
  // (a member loses its key) and queued when that was its last reference.
  void dropChild(JsonNode* child) noexcept;
  // On a live node: releases its children, frees what its value holds and zeroes the value (the
  // kind stays; a container loses its list or table).
  void dropLiveValue(JsonNode* node) noexcept;
  // On a live node: as the parser's emptying (emptyValue) does it; a container keeps its list or
  // table, emptied.
  void emptyLiveValue(JsonNode* node) noexcept;
  // Drops what an image holds: its key, its text, its children.
  void dropImage(NodeHeap* heap, NodeImage& image) noexcept;
  // Frees everything queued.
  void finish() noexcept;

 private:
  template <typename Holder>
  void dropChildren(Holder& container) noexcept;
  void bury(JsonNode* node) noexcept;
  void freeBuried() noexcept;
  // Dead members drop their keys here: a key of the heap whose dead wait for the end has its
  // drops counted and made at once, or not at all when it goes with its heap.
  void dropDeadKey(KeyText* key) noexcept;
  struct KeyDrops {
    KeyText* key;
    uint32_t count;
  };
  static void applyKeyDrops(const KeyDrops& drops) noexcept;
  void applyAllKeyDrops() noexcept;

  NodeHeap* heap_ = nullptr;     // the heap whose dead nodes wait for the end
  std::size_t buried_ = 0;       // their count
  JsonNode* pending_ = nullptr;  // dead nodes whose children are not released yet, through parent
  JsonNode* dead_ = nullptr;     // dead nodes of heap_ waiting to be freed, through parent
  KeyDrops keyDrops_[16];        // by the key's address, where the bit of keyDropsInUse_ is set
  uint32_t keyDropsInUse_ = 0;
};

}  // namespace corvalin::json
