// Makes the process run out of memory for a while: allocations beyond `headroom` more bytes
// fail for the object's life. Natively the address space is capped a little above what the
// process uses; on Win32 the 32-bit address space is filled with blocks that are never touched.
// The sanitizers reserve the address space that the cap would take: tests skip under them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace corvalin::testing {

class MemoryLimit {
 public:
  explicit MemoryLimit(size_t headroom);
  ~MemoryLimit();
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;

  bool applied() const { return applied_; }

 private:
  bool applied_ = false;
#ifdef _WIN32
  std::vector<std::unique_ptr<char[]>> ballast_;
#else
  rlimit saved_{};
#endif
};

}  // namespace corvalin::testing
