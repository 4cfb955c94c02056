// The number of threads the test process has, as the operating system counts them.
#pragma once

#include <cstddef>

namespace corvalin::testing {

size_t processThreadCount();

// The count once threads that earlier tests ended have gone, after a first thread has come
// and gone (a sanitizer runtime may add a thread of its own at the first start).
size_t baselineThreadCount();

}  // namespace corvalin::testing
