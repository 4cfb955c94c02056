#include "monitor/thread_count.h"

#include <chrono>
#include <thread>

namespace corvalin::testing {

size_t baselineThreadCount() {
  std::thread([] {}).join();
  size_t count = processThreadCount();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const size_t now = processThreadCount();
    if (now == count) break;
    count = now;
  }
  return count;
}

}  // namespace corvalin::testing
