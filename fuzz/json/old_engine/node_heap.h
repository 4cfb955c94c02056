// The allocator behind a document's records, texts, lists and bucket arrays: an arena that lives
// exactly as long as the last node allocated from it. Freed blocks go to per-size free lists and
// are reused; large blocks go to the C heap directly. Allocation and freeing take a short spin
// lock, so a node released on one thread never races a node freed on another.
#pragma once

#include <atomic>
#include <cstddef>

namespace corvalin::json_old {

class NodeHeap {
 public:
  // A new heap with no nodes yet, or null when it cannot be allocated. It is destroyed by the
  // freeNode that frees its last node, or by discard while it has none.
  static NodeHeap* create() noexcept;
  void discard() noexcept;

  // Zero-filled memory of at least `bytes` bytes, or null.
  void* allocate(std::size_t bytes) noexcept;
  // Memory for a node, which its creator initialises; it keeps the heap alive until freeNode.
  void* allocateNode(std::size_t bytes) noexcept;
  // `bytes` must be the size given when the block was allocated. After the last node's
  // freeNode the heap is gone.
  void free(void* block, std::size_t bytes) noexcept;
  void freeNode(void* block, std::size_t bytes) noexcept;

  NodeHeap(const NodeHeap&) = delete;
  NodeHeap& operator=(const NodeHeap&) = delete;

 private:
  NodeHeap() = default;
  ~NodeHeap();

  struct Chunk;
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kLargest = 512;  // blocks above this come from the C heap
  static constexpr std::size_t kClasses = kLargest / kGrain + 1;

  void lock() noexcept;
  void unlock() noexcept { busy_.clear(std::memory_order_release); }
  void* take(std::size_t bytes) noexcept;              // under the lock
  void give(void* block, std::size_t bytes) noexcept;  // under the lock
  void* carve(std::size_t bytes) noexcept;

  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  std::size_t nodes_ = 0;  // live node blocks, under the lock
  Chunk* chunks_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextChunkBytes_ = 1024;
  FreeBlock* freeLists_[kClasses] = {};
};

}  // namespace corvalin::json_old
