#include "support/temp_folder.h"

#include <atomic>
#include <random>

#include "os/codec.h"
#include "os/platform.h"

namespace corvalin::testing {

std::filesystem::path nativePath(const std::string& pluginPath) {
#ifdef _WIN32
  return std::filesystem::path(os::toWide(pluginPath));
#else
  return std::filesystem::path(os::utf8FromCp936(pluginPath));
#endif
}

bool folderExists(const std::string& pluginPath) {
  std::error_code ec;
  return std::filesystem::is_directory(nativePath(pluginPath), ec);
}

void removeTree(const std::string& pluginPath) {
  std::error_code ec;
  std::filesystem::remove_all(nativePath(pluginPath), ec);
}

std::string executableFolder() { return os::systemFileSystem().executableFolder(); }

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto name = "corvalin-test-" + std::to_string(rd()) + "-" + std::to_string(counter++);
  native_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(native_);
#ifdef _WIN32
  path_ = os::fromWide(native_.u16string());
#else
  path_ = os::cp936FromUtf8(native_.string());
#endif
  path_ += os::kPathSeparator;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(native_, ec);
}

}  // namespace corvalin::testing
