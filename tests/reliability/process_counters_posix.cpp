/*
 * Takes a fresh reading on each call, from /proc/self or the active allocator.
 */
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "reliability/process_counters.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALIN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC signals ASan by this macro, Clang by the feature test above.
#define CORVALIN_ASAN 1
#endif
#ifdef CORVALIN_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace corvalin::testing {

size_t processHandleCount() {
  size_t count = 0;
  std::error_code error;
  // The iterator's own descriptor is listed too: with three open the result is 4, an offset that
  // cancels between two readings.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

bool libraryLoaded(const char* fileName) {
  std::ifstream maps("/proc/self/maps");
  // The slash forces a whole-name match: "a.so" does not match "/lib/ba.so".
  const std::string suffix = std::string("/") + fileName;
  for (std::string line; std::getline(maps, line);)
    if (line.ends_with(suffix)) return true;
  return false;
}

size_t processHeapBytes() {
#ifdef CORVALIN_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace corvalin::testing
