#include "json/node_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace corvalin::json {

struct NodeHeap::Chunk {
  Chunk* next;
  std::size_t bytes;
};

namespace {
constexpr std::size_t kMaxChunkBytes = 256 * 1024;
constexpr std::size_t roundUp(std::size_t bytes, std::size_t grain) { return (bytes + grain - 1) / grain * grain; }
}  // namespace

NodeHeap* NodeHeap::create() noexcept {
  void* memory = std::malloc(sizeof(NodeHeap));
  return memory ? new (memory) NodeHeap() : nullptr;
}

NodeHeap::~NodeHeap() {
  for (Chunk* c = chunks_; c;) {
    Chunk* next = c->next;
    std::free(c);
    c = next;
  }
}

void NodeHeap::release() noexcept {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    this->~NodeHeap();
    std::free(this);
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
    auto* chunk = static_cast<Chunk*>(std::calloc(1, chunkBytes));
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

void* NodeHeap::allocate(std::size_t bytes) noexcept {
  bytes = roundUp(bytes == 0 ? 1 : bytes, kGrain);
  if (bytes > kLargest) return std::calloc(1, bytes);
  const std::size_t cls = bytes / kGrain;
  lock();
  void* block;
  if (FreeBlock* f = freeLists_[cls]) {
    freeLists_[cls] = f->next;
    block = f;
    unlock();
    std::memset(block, 0, bytes);
    return block;
  }
  block = carve(bytes);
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
  const std::size_t cls = bytes / kGrain;
  lock();
  auto* f = static_cast<FreeBlock*>(block);
  f->next = freeLists_[cls];
  freeLists_[cls] = f;
  unlock();
}

}  // namespace corvalin::json
