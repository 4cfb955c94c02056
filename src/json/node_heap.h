// The allocator behind a document's records, texts, lists and bucket arrays: an arena of 4 KiB
// pages that lives exactly as long as the last node allocated from it. Every page starts with its
// heap's address, so a node finds its heap from its own address and carries no pointer to it.
// Blocks never straddle a page; freed ones go to per-size free lists and are reused, and blocks
// larger than kLargest come from the C heap, listed by the heap so that it can free them with
// itself. Allocation and freeing take the heap's lock, so a node released on one thread never
// races a node freed on another.
//
// A heap also knows when its nodes form one tree held from outside only at its root: no node
// was ever given a second reference (a handle copy, an inner handle), none of another heap hangs
// in its containers or of its own in another heap's, and it has one node without a parent. The
// death of that root then ends the heap whole, without a walk over the tree.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "os/mutex.h"

namespace corvalin::json {

class NodeHeap {
 public:
  static constexpr std::size_t kPageBytes = 4096;
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kLargest = 512;  // larger blocks come from the C heap
  // The most a page holds in one block: the bound of a run of nodes made at once.
  static constexpr std::size_t kPagePayload = kPageBytes - 32;

  // A new heap with no nodes yet, or null when it cannot be allocated. It is destroyed when its
  // last node is freed, or by discard while it has none.
  [[nodiscard]] static NodeHeap* create() noexcept;
  void discard() noexcept;

  // The heap of a block carved from one of its pages (every node is).
  static NodeHeap* of(const void* block) noexcept {
    return *reinterpret_cast<NodeHeap* const*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t{kPageBytes - 1});
  }
  static constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

  // Zero-filled memory of at least `bytes` bytes, or null. `bytes` must be given again to free.
  [[nodiscard]] void* allocate(std::size_t bytes) noexcept;
  void free(void* block, std::size_t bytes) noexcept;
  // Frees a block of whichever heap allocated it.
  static void freeFromItsHeap(void* block, std::size_t bytes) noexcept;
  // Memory for a node (at most kLargest bytes, from a page), which its creator initialises; it
  // keeps the heap alive until its node is retired.
  [[nodiscard]] void* allocateNode(std::size_t bytes) noexcept;
  void freeNode(void* block, std::size_t bytes) noexcept;

  // A stretch of one page given to a single writer, which carves blocks from it without the lock
  // (the parser); its blocks are freed one by one like any other.
  struct Stretch {
    char* cursor = nullptr;
    char* end = nullptr;
  };
  [[nodiscard]] bool lease(Stretch& stretch, std::size_t atLeast) noexcept;  // atLeast <= kPagePayload
  void giveBack(Stretch& stretch) noexcept;
  // `pages` adjacent pages for a single writer (an Array's run longer than a page holds): the
  // payload of the first, or null. The last page's payload from `used` bytes on goes to the free
  // lists; the blocks carved from them are freed one by one like any other.
  [[nodiscard]] void* leasePages(std::size_t pages, std::size_t used) noexcept;
  // A writer that makes nodes from stretches counts them once, at the end: between the two calls
  // the heap stays alive whatever is freed, and the nodes made count from closeBulk on.
  void openBulk() noexcept;
  void closeBulk(std::size_t nodesMade) noexcept;

  // Retiring nodes that died together: when they are all the heap has, the heap is discarded
  // at once and their page blocks need no freeing (true); otherwise the caller frees those blocks
  // (each at most kLargest bytes) with freeBlocks and then calls forgetNodes.
  struct Block {
    void* block;
    std::size_t bytes;
  };
  [[nodiscard]] bool discardIfOnly(std::size_t nodes) noexcept;
  void freeBlocks(const Block* blocks, std::size_t count) noexcept;
  void forgetNodes(std::size_t nodes) noexcept;

  void markShared() noexcept {
    if (!shared_.load(std::memory_order_relaxed)) shared_.store(true, std::memory_order_relaxed);
  }
  // A node gained (+1) or lost (-1) its place in a container, or was made without one (-1 then).
  void countParentless(int delta) noexcept { parentless_.fetch_add(delta, std::memory_order_relaxed); }
  bool holdsOneTree() const noexcept {
    return !shared_.load(std::memory_order_relaxed) && parentless_.load(std::memory_order_relaxed) == 1;
  }

  // For the tests of memory failure: the k-th request for memory from now on (1: the next one)
  // fails as if memory had run out, every other request is served; 0 turns it off. The requests
  // are create, allocate, allocateNode, lease and leasePages. The failure is pending until it has
  // happened.
  static void failRequest(uint64_t k) noexcept;
  static bool failurePending() noexcept;

  NodeHeap(const NodeHeap&) = delete;
  NodeHeap& operator=(const NodeHeap&) = delete;

 private:
  NodeHeap() = default;
  ~NodeHeap();

  struct FreeBlock {
    FreeBlock* next;
  };
  struct alignas(16) LargeBlock {
    NodeHeap* heap;
    LargeBlock* previous;
    LargeBlock* next;
  };
  static constexpr std::size_t kClasses = kLargest / kGrain + 1;

  void* take(std::size_t bytes) noexcept REQUIRES(mutex_);
  void give(void* block, std::size_t bytes) noexcept REQUIRES(mutex_);
  void* carve(std::size_t bytes) noexcept REQUIRES(mutex_);
  bool nextPage() noexcept REQUIRES(mutex_);
  char* addChunk(std::size_t pages) noexcept REQUIRES(mutex_);
  void keepRemainder(char* from, char* to) noexcept REQUIRES(mutex_);
  // Frees a node's block (if any) and forgets `nodes` nodes; the heap goes with its last.
  void forget(void* block, std::size_t bytes, std::size_t nodes) noexcept;
  // No node left and no bulk writer: the heap may go.
  bool unused() const noexcept REQUIRES(mutex_) { return nodes_ == 0 && bulkWriters_ == 0; }

  os::Mutex mutex_;
  std::size_t nodes_ GUARDED_BY(mutex_) = 0;  // live nodes
  std::size_t bulkWriters_ GUARDED_BY(mutex_) = 0;
  char* chunks_ GUARDED_BY(mutex_) = nullptr;  // the first page of the newest chunk
  char* cursor_ GUARDED_BY(mutex_) = nullptr;
  char* end_ GUARDED_BY(mutex_) = nullptr;  // the end of the current page
  char* chunkEnd_ GUARDED_BY(mutex_) = nullptr;
  std::size_t nextChunkPages_ GUARDED_BY(mutex_) = 1;
  FreeBlock* freeLists_[kClasses] GUARDED_BY(mutex_) = {};
  LargeBlock* largeBlocks_ GUARDED_BY(mutex_) = nullptr;
  std::atomic<bool> shared_{false};
  std::atomic<int32_t> parentless_{0};
};

// For the module's teardown, once nothing of the module runs: frees the chunks that dead heaps
// left for reuse.
void releasePooledChunks() noexcept;

}  // namespace corvalin::json
