// The OS seam: where the host runs.
#pragma once

#include <string>

namespace corvalin::os {

// The folder of the executable of the current process, as a plugin text (code page 936),
// without a trailing separator. Empty when the system cannot tell.
std::string executableFolder();

}  // namespace corvalin::os
