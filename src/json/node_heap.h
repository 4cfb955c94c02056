// The allocator behind a document's records, texts, lists and bucket arrays: a reference-counted
// arena. Every node holds one reference on the heap it came from, so a heap lives exactly as long
// as the last of its nodes. Freed blocks go to per-size free lists and are reused; large blocks go
// to the C heap directly. Allocation and freeing take a short spin lock, so a node released on one
// thread never races a node freed on another.
#pragma once

#include <atomic>
#include <cstddef>

namespace corvalin::json {

class NodeHeap {
 public:
  // A new heap holding one reference, or null when it cannot be allocated.
  static NodeHeap* create() noexcept;

  void addRef() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept;

  // Zero-filled memory of at least `bytes` bytes, or null.
  void* allocate(std::size_t bytes) noexcept;
  // `bytes` must be the size given to allocate.
  void free(void* block, std::size_t bytes) noexcept;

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
  void* carve(std::size_t bytes) noexcept;

  std::atomic<int> refs_{1};
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  Chunk* chunks_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextChunkBytes_ = 1024;
  FreeBlock* freeLists_[kClasses] = {};
};

}  // namespace corvalin::json
