#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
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

namespace {

bool writeOutside(const std::string& pluginPath, std::string_view bytes, std::ios::openmode mode) {
  std::ofstream out(nativePath(pluginPath), std::ios::binary | mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

bool appendOutside(const std::string& pluginPath, std::string_view bytes) {
  return writeOutside(pluginPath, bytes, std::ios::app);
}

bool rewriteOutside(const std::string& pluginPath, std::string_view bytes) {
  return writeOutside(pluginPath, bytes, std::ios::trunc);
}

#ifdef _WIN32
const int64_t kStampTicksPerSecond = 10000000;
#else
const int64_t kStampTicksPerSecond = 1000000000;
#endif

bool awaitFileClockPast(const std::string& folder, int64_t lastWrite) {
  const std::string scratch = folder + "clock-scratch";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool past = false;
  while (!past && std::chrono::steady_clock::now() < deadline) {
    const std::optional<os::FileStamp> stamp =
        rewriteOutside(scratch, "t") ? os::systemFileSystem().stamp(scratch) : std::nullopt;
    past = stamp && stamp->lastWrite > lastWrite;
  }
  std::error_code ec;
  std::filesystem::remove(nativePath(scratch), ec);
  return past;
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
