#include "support/memory_limit.h"

#include <new>

#ifndef _WIN32
#include <unistd.h>

#include <fstream>
#endif

namespace corvalin::testing {

#ifdef _WIN32
MemoryLimit::MemoryLimit(size_t headroom) {
  constexpr size_t kBlock = size_t{16} << 20;
  ballast_.reserve(256);  // 4 GiB: the vector itself never grows while memory runs out
  try {
    while (ballast_.size() < ballast_.capacity()) ballast_.emplace_back(new char[kBlock]);
  } catch (const std::bad_alloc&) {
  }
  for (size_t freed = 0; freed < headroom && !ballast_.empty(); freed += kBlock) ballast_.pop_back();
  applied_ = !ballast_.empty();
}

MemoryLimit::~MemoryLimit() = default;
#else
MemoryLimit::MemoryLimit(size_t headroom) {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  if (getrlimit(RLIMIT_AS, &saved_) != 0) return;
  rlimit capped = saved_;
  capped.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
  applied_ = setrlimit(RLIMIT_AS, &capped) == 0;
}

MemoryLimit::~MemoryLimit() {
  if (applied_) setrlimit(RLIMIT_AS, &saved_);
}
#endif

}  // namespace corvalin::testing
