#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <vector>

#include "reliability/process_counters.h"

namespace corvalin::testing {

size_t processHandleCount() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
  // Where the system does not count them (Wine), the next free handle stands in: handles are
  // handed out lowest free first, so one left open by a cycle moves it up.
  HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!probe) return 0;
  const size_t next = reinterpret_cast<uintptr_t>(probe) / 4;
  CloseHandle(probe);
  return next;
}

bool libraryLoaded(const char* fileName) { return GetModuleHandleA(fileName) != nullptr; }

size_t processHeapBytes() {
  // The busy blocks of every heap of the process, the C runtime's included.
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  size_t busy = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
    HeapUnlock(heap);
  }
  return busy;
}

}  // namespace corvalin::testing
