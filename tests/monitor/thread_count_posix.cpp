#include <filesystem>

#include "monitor/thread_count.h"

namespace corvalin::testing {

size_t processThreadCount() {
  size_t count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

}  // namespace corvalin::testing
