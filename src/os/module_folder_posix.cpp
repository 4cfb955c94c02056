#include <unistd.h>

#include <vector>

#include "os/codec.h"
#include "os/module_folder.h"

namespace corvalin::os {

std::string executableFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  std::string path(buf.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return cp936FromUtf8(path.substr(0, slash));
}

}  // namespace corvalin::os
