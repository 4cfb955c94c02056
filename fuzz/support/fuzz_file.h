// A private scratch file for one fuzzing process: targets that read through the file system
// write their input here first.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "os/platform.h"

namespace corvalin::fuzzing {

// A folder of this process under the temporary folder, ending with the separator.
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvalin-fuzz-" + std::to_string(::getpid()) + "/";
    if (!os::systemFileSystem().makeFolders(path)) std::abort();
    return path;
  }();
  return folder;
}

inline std::string scratchFile(std::string_view name, std::string_view bytes) {
  std::string path = scratchFolder() + std::string(name);
  if (!os::systemFileSystem().write(path, bytes)) std::abort();
  return path;
}

}  // namespace corvalin::fuzzing
