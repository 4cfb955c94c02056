// The number of threads the test process has right now, as the operating system counts them.
#pragma once

#include <cstddef>

namespace corvalin::testing {

size_t processThreadCount();

}  // namespace corvalin::testing
