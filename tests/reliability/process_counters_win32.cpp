#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "reliability/process_counters.h"

namespace corvalin::testing {

size_t processHandleCount() {
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? count : 0;
}

bool libraryLoaded(const char* fileName) { return GetModuleHandleA(fileName) != nullptr; }

size_t processHeapBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof(counters)))
    return 0;
  return counters.PrivateUsage;
}

}  // namespace corvalin::testing
