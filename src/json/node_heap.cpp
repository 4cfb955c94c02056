#include "json/node_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "os/mutex.h"

namespace corvalin::json {

namespace {

constexpr std::size_t kMaxChunkPages = 16;
constexpr std::size_t kHeaderBytes = NodeHeap::kPageBytes - NodeHeap::kPagePayload;

// The start of every page; the chunk fields are used in a chunk's first page only.
struct PageHeader {
  NodeHeap* heap;
  char* nextChunk;
  std::size_t pages;
};
static_assert(sizeof(PageHeader) <= kHeaderBytes);

PageHeader& headerOf(char* page) { return *reinterpret_cast<PageHeader*>(page); }

char* newChunk(std::size_t pages) noexcept {
  return static_cast<char*>(
      ::operator new (pages* NodeHeap::kPageBytes, std::align_val_t{NodeHeap::kPageBytes}, std::nothrow));
}

void deleteChunk(char* chunk) noexcept { ::operator delete (chunk, std::align_val_t{NodeHeap::kPageBytes}); }

// Full-size chunks of dead heaps, kept for new heaps up to a bound: the C heap would hand a large
// freed document back to the system, and the next one would fault every page in afresh. The pool
// is constant-initialised and never destroyed: at process exit a thread may have been ended
// inside its lock, and no destructor may then wait for it. The module's teardown empties it.
class ChunkPool {
 public:
  static constexpr std::size_t kMaxChunks = 512;  // 32 MB

  constexpr ChunkPool() = default;
  void release() {
    os::MutexLock hold(mutex_);
    while (Link* link = head_) {
      head_ = link->next;
      deleteChunk(reinterpret_cast<char*>(link));
    }
    count_ = 0;
  }
  char* take() {
    os::MutexLock hold(mutex_);
    Link* link = head_;
    if (link) {
      head_ = link->next;
      --count_;
    }
    return reinterpret_cast<char*>(link);
  }
  bool give(char* chunk) {
    os::MutexLock hold(mutex_);
    if (count_ >= kMaxChunks) return false;
    auto* link = reinterpret_cast<Link*>(chunk);
    link->next = head_;
    head_ = link;
    ++count_;
    return true;
  }

 private:
  struct Link {
    Link* next;
  };
  os::Mutex mutex_;
  Link* head_ GUARDED_BY(mutex_) = nullptr;
  std::size_t count_ GUARDED_BY(mutex_) = 0;
};
static_assert(std::is_trivially_destructible_v<ChunkPool>);

constinit ChunkPool gChunkPool;

// The requests left until the one that fails; 0 when none is to fail.
std::atomic<uint64_t> gRequestsBeforeFailure{0};

// Whether this request is the one that is to fail (one relaxed load while none is).
bool failsNow() noexcept {
  return gRequestsBeforeFailure.load(std::memory_order_relaxed) != 0 &&
         gRequestsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 1;
}

}  // namespace

void NodeHeap::failRequest(uint64_t k) noexcept { gRequestsBeforeFailure.store(k, std::memory_order_relaxed); }
bool NodeHeap::failurePending() noexcept { return gRequestsBeforeFailure.load(std::memory_order_relaxed) != 0; }

void releasePooledChunks() noexcept { gChunkPool.release(); }

NodeHeap* NodeHeap::create() noexcept {
  if (failsNow()) return nullptr;
  void* memory = std::malloc(sizeof(NodeHeap));
  return memory ? new (memory) NodeHeap() : nullptr;
}

void NodeHeap::discard() noexcept {
  this->~NodeHeap();
  std::free(this);
}

NodeHeap::~NodeHeap() {
  while (LargeBlock* large = largeBlocks_) {
    largeBlocks_ = large->next;
    std::free(large);
  }
  for (char* chunk = chunks_; chunk;) {
    char* next = headerOf(chunk).nextChunk;
    if (headerOf(chunk).pages != kMaxChunkPages || !gChunkPool.give(chunk)) deleteChunk(chunk);
    chunk = next;
  }
}

void NodeHeap::keepRemainder(char* from, char* to) noexcept {
  while (static_cast<std::size_t>(to - from) >= kGrain) {
    std::size_t bytes = static_cast<std::size_t>(to - from) / kGrain * kGrain;
    if (bytes > kLargest) bytes = kLargest;
    give(from, bytes);
    from += bytes;
  }
}

char* NodeHeap::addChunk(std::size_t pages) noexcept {
  char* chunk = pages == kMaxChunkPages ? gChunkPool.take() : nullptr;
  if (!chunk) chunk = newChunk(pages);
  if (!chunk) return nullptr;
  for (std::size_t p = 0; p < pages; ++p) headerOf(chunk + p * kPageBytes).heap = this;
  headerOf(chunk).nextChunk = chunks_;
  headerOf(chunk).pages = pages;
  chunks_ = chunk;
  return chunk;
}

bool NodeHeap::nextPage() noexcept {
  keepRemainder(cursor_, end_);
  char* page = end_;
  if (page == nullptr || page == chunkEnd_) {
    const std::size_t pages = nextChunkPages_;
    char* chunk = addChunk(pages);
    if (!chunk) return false;
    chunkEnd_ = chunk + pages * kPageBytes;
    if (nextChunkPages_ < kMaxChunkPages) nextChunkPages_ *= 2;
    page = chunk;
  }
  cursor_ = page + kHeaderBytes;
  end_ = page + kPageBytes;
  return true;
}

void* NodeHeap::carve(std::size_t bytes) noexcept {
  if (static_cast<std::size_t>(end_ - cursor_) < bytes && !nextPage()) return nullptr;
  void* block = cursor_;
  cursor_ += bytes;
  return block;
}

void* NodeHeap::take(std::size_t bytes) noexcept {
  const std::size_t cls = bytes / kGrain;
  if (FreeBlock* f = freeLists_[cls]) {
    freeLists_[cls] = f->next;
    return f;
  }
  return carve(bytes);
}

void NodeHeap::give(void* block, std::size_t bytes) noexcept {
  auto* f = static_cast<FreeBlock*>(block);
  const std::size_t cls = bytes / kGrain;
  f->next = freeLists_[cls];
  freeLists_[cls] = f;
}

void* NodeHeap::allocate(std::size_t bytes) noexcept {
  if (failsNow()) return nullptr;
  bytes = roundUp(bytes == 0 ? 1 : bytes);
  if (bytes > kLargest) {
    auto* large = static_cast<LargeBlock*>(std::calloc(1, sizeof(LargeBlock) + bytes));
    if (!large) return nullptr;
    large->heap = this;
    os::MutexLock hold(mutex_);
    large->next = largeBlocks_;
    if (largeBlocks_) largeBlocks_->previous = large;
    largeBlocks_ = large;
    return large + 1;
  }
  void* block;
  {
    os::MutexLock hold(mutex_);
    block = take(bytes);
  }
  if (block) std::memset(block, 0, bytes);
  return block;
}

void NodeHeap::free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  bytes = roundUp(bytes == 0 ? 1 : bytes);
  if (bytes > kLargest) {
    LargeBlock* large = static_cast<LargeBlock*>(block) - 1;
    {
      os::MutexLock hold(mutex_);
      (large->previous ? large->previous->next : largeBlocks_) = large->next;
      if (large->next) large->next->previous = large->previous;
    }
    std::free(large);
    return;
  }
  os::MutexLock hold(mutex_);
  give(block, bytes);
}

void NodeHeap::freeFromItsHeap(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  NodeHeap* heap = roundUp(bytes == 0 ? 1 : bytes) > kLargest ? (static_cast<LargeBlock*>(block) - 1)->heap : of(block);
  heap->free(block, bytes);
}

void* NodeHeap::allocateNode(std::size_t bytes) noexcept {
  if (failsNow()) return nullptr;
  bytes = roundUp(bytes);
  os::MutexLock hold(mutex_);
  void* block = take(bytes);
  if (block) ++nodes_;
  return block;
}

void NodeHeap::freeNode(void* block, std::size_t bytes) noexcept { forget(block, bytes, 1); }

bool NodeHeap::lease(Stretch& stretch, std::size_t atLeast) noexcept {
  if (failsNow()) return false;
  os::MutexLock hold(mutex_);
  const bool ok = static_cast<std::size_t>(end_ - cursor_) >= atLeast || nextPage();
  if (ok) {
    stretch.cursor = cursor_;
    stretch.end = end_;
    cursor_ = end_;
  }
  return ok;
}

void NodeHeap::giveBack(Stretch& stretch) noexcept {
  if (!stretch.cursor) return;
  {
    os::MutexLock hold(mutex_);
    if (stretch.end == end_ && cursor_ == end_) {
      cursor_ = stretch.cursor;
    } else {
      keepRemainder(stretch.cursor, stretch.end);
    }
  }
  stretch = {};
}

void* NodeHeap::leasePages(std::size_t pages, std::size_t used) noexcept {
  if (failsNow()) return nullptr;
  os::MutexLock hold(mutex_);
  char* chunk = addChunk(pages);
  if (!chunk) return nullptr;
  char* last = chunk + (pages - 1) * kPageBytes;
  keepRemainder(last + kHeaderBytes + used, last + kPageBytes);
  return chunk + kHeaderBytes;
}

void NodeHeap::openBulk() noexcept {
  os::MutexLock hold(mutex_);
  ++bulkWriters_;
}

void NodeHeap::closeBulk(std::size_t nodesMade) noexcept {
  bool last;
  {
    os::MutexLock hold(mutex_);
    --bulkWriters_;
    nodes_ += nodesMade;
    last = unused();
  }
  if (last) discard();
}

bool NodeHeap::discardIfOnly(std::size_t nodes) noexcept {
  bool only;
  {
    os::MutexLock hold(mutex_);
    only = nodes_ == nodes && bulkWriters_ == 0;
  }
  if (only) discard();
  return only;
}

void NodeHeap::freeBlocks(const Block* blocks, std::size_t count) noexcept {
  os::MutexLock hold(mutex_);
  for (std::size_t k = 0; k < count; ++k) give(blocks[k].block, roundUp(blocks[k].bytes));
}

void NodeHeap::forgetNodes(std::size_t nodes) noexcept { forget(nullptr, 0, nodes); }

void NodeHeap::forget(void* block, std::size_t bytes, std::size_t nodes) noexcept {
  bool last;
  {
    os::MutexLock hold(mutex_);
    if (block) give(block, roundUp(bytes));
    nodes_ -= nodes;
    last = unused();
  }
  if (last) discard();
}

}  // namespace corvalin::json
