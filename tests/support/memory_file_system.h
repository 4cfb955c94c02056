// An in-memory file system for tests: files and folders in a map, nothing on disk. Paths
// are compared byte for byte; a file can be made only in a folder that exists. Every
// change of a file gives it a new write stamp, as the system's clock would, and a file made or
// removed gives its folder one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::testing {

class MemoryFileSystem final : public os::FileSystem {
 public:
  explicit MemoryFileSystem(std::string executableFolder = "bot");

  bool exists(const std::string& path) override;
  std::optional<std::string> read(const std::string& path) override;
  bool write(const std::string& path, std::string_view bytes) override;
  os::AppendResult appendIfUnchanged(const std::string& path, const std::optional<os::FileStamp>& expected,
                                     std::string_view bytes) override;
  std::optional<os::FileStamp> stamp(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool makeFolders(const std::string& path) override;
  bool hide(const std::string& path) override;
  std::string executableFolder() override { return executableFolder_; }

  // For the test's own checks: hidden, and every file's bytes by path.
  bool hidden(const std::string& path);
  std::map<std::string, std::string> files();

 private:
  struct File {
    std::string bytes;
    bool hidden = false;
    uint64_t identity = 0;
    int64_t lastWrite = 0;
  };
  struct Folder {
    uint64_t identity = 0;
    int64_t lastChange = 0;
  };
  bool folderExists(const std::string& folder) const REQUIRES(mutex_);
  // A file was made in or removed from the folder of `path`.
  void entriesChanged(const std::string& path) REQUIRES(mutex_);
  bool mayHoldFile(const std::string& path) const REQUIRES(mutex_);
  void touch(File& file) REQUIRES(mutex_);
  static os::FileStamp stampOf(const File& file) { return {file.bytes.size(), file.lastWrite, file.identity}; }

  const std::string executableFolder_;
  os::Mutex mutex_;
  std::map<std::string, File> files_ GUARDED_BY(mutex_);
  std::map<std::string, Folder> folders_ GUARDED_BY(mutex_);  // by path without a trailing separator
  uint64_t nextIdentity_ GUARDED_BY(mutex_) = 1;
  int64_t ticks_ GUARDED_BY(mutex_) = 0;
};

}  // namespace corvalin::testing
