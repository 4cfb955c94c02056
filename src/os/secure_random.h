// The OS seam: the operating system's cryptographically secure random source.
#pragma once

#include <cstddef>

namespace corvalin::os {

// Fills the buffer; false when the system source failed (the buffer is then not to be used).
bool secureRandomBytes(void* buffer, size_t size);

}  // namespace corvalin::os
