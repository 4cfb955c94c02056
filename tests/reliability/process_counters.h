// What the operating system counts for the test process right now: its threads, its open
// handles (file descriptors on Linux), and the heap it has in use.
#pragma once

#include <cstddef>

namespace corvalin::testing {

size_t processHandleCount();

// True while a library of this file name is mapped into the process.
bool libraryLoaded(const char* fileName);

// Bytes of heap in use: the sanitizer's own count under ASan, the allocator's elsewhere
// (Windows: the process's private bytes).
size_t processHeapBytes();

}  // namespace corvalin::testing
