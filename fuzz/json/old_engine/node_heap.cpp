#include "old_engine/node_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace corvalin::json_old {

struct NodeHeap::Chunk {
  Chunk* next;
  std::size_t bytes;
};

namespace {

constexpr size_t kMaxChunkBytes = 64 * 1024;
constexpr size_t roundUp(std::size_t bytes, std::size_t grain) { return (bytes + grain - 1) / grain * grain; }

// Full-size chunks of dead heaps, kept for new heaps up to a bound: the C heap would hand a large
// freed document back to the system, and the next one would fault every page in afresh. The pool
// is constant-initialised, so it outlives every object built at start-up; documents that die after
// it free their chunks directly.
class ChunkPool {
 public:
  static constexpr size_t kMaxChunks = 512;  // 32 MB

  constexpr ChunkPool() = default;
  ~ChunkPool() {
    Hold hold(busy_);
    closed_ = true;
    while (Link* link = head_) {
      head_ = link->next;
      std::free(link);
    }
    count_ = 0;
  }
  void* take() {
    Hold hold(busy_);
    Link* link = head_;
    if (link) {
      head_ = link->next;
      --count_;
    }
    return link;
  }
  bool give(void* chunk) {
    Hold hold(busy_);
    if (closed_ || count_ >= kMaxChunks) return false;
    auto* link = static_cast<Link*>(chunk);
    link->next = head_;
    head_ = link;
    ++count_;
    return true;
  }

 private:
  struct Link {
    Link* next;
  };
  // A spin lock: a mutex is not constant-initialisable everywhere, and the work under it is a push
  // or a pop.
  struct Hold {
    explicit Hold(std::atomic_flag& flag) : flag_(flag) {
      while (flag_.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Hold() { flag_.clear(std::memory_order_release); }
    std::atomic_flag& flag_;
  };
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  Link* head_ = nullptr;
  size_t count_ = 0;
  bool closed_ = false;
};

constinit ChunkPool gChunkPool;

ChunkPool& chunkPool() { return gChunkPool; }

}  // namespace

NodeHeap* NodeHeap::create() noexcept {
  void* memory = std::malloc(sizeof(NodeHeap));
  return memory ? new (memory) NodeHeap() : nullptr;
}

void NodeHeap::discard() noexcept {
  this->~NodeHeap();
  std::free(this);
}

NodeHeap::~NodeHeap() {
  for (Chunk* c = chunks_; c;) {
    Chunk* next = c->next;
    if (c->bytes != kMaxChunkBytes || !chunkPool().give(c)) std::free(c);
    c = next;
  }
}

void NodeHeap::lock() noexcept {
  while (busy_.test_and_set(std::memory_order_acquire)) {
  }
}

void* NodeHeap::carve(std::size_t bytes) noexcept {
  if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
    std::size_t chunkBytes = nextChunkBytes_;
    while (chunkBytes < bytes + sizeof(Chunk)) chunkBytes *= 2;
    void* memory = chunkBytes == kMaxChunkBytes ? chunkPool().take() : nullptr;
    auto* chunk = static_cast<Chunk*>(memory ? memory : std::malloc(chunkBytes));
    if (!chunk) return nullptr;
    chunk->next = chunks_;
    chunk->bytes = chunkBytes;
    chunks_ = chunk;
    cursor_ = reinterpret_cast<char*>(chunk) + roundUp(sizeof(Chunk), kGrain);
    end_ = reinterpret_cast<char*>(chunk) + chunkBytes;
    if (nextChunkBytes_ < kMaxChunkBytes) nextChunkBytes_ *= 2;
  }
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
  bytes = roundUp(bytes == 0 ? 1 : bytes, kGrain);
  if (bytes > kLargest) return std::calloc(1, bytes);
  lock();
  void* block = take(bytes);
  unlock();
  if (block) std::memset(block, 0, bytes);
  return block;
}

void* NodeHeap::allocateNode(std::size_t bytes) noexcept {
  bytes = roundUp(bytes, kGrain);
  void* block;
  if (bytes > kLargest) {
    block = std::calloc(1, bytes);
    lock();
  } else {
    lock();
    block = take(bytes);
  }
  if (block) ++nodes_;
  unlock();
  return block;
}

void NodeHeap::free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  bytes = roundUp(bytes == 0 ? 1 : bytes, kGrain);
  if (bytes > kLargest) {
    std::free(block);
    return;
  }
  lock();
  give(block, bytes);
  unlock();
}

void NodeHeap::freeNode(void* block, std::size_t bytes) noexcept {
  bytes = roundUp(bytes, kGrain);
  lock();
  if (bytes > kLargest) {
    std::free(block);
  } else {
    give(block, bytes);
  }
  const bool last = --nodes_ == 0;
  unlock();
  if (last) discard();
}

}  // namespace corvalin::json_old
