// A file system that fails on purpose, around another one: the k-th operation of a kind
// fails (once, or that one and every later one), or throws. A failed operation changes
// nothing: a failed exists or stamp says the file is not there, a failed read has no bytes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::testing {

enum class FileOperation { kExists, kRead, kWrite, kAppend, kStamp, kRemove, kMakeFolders, kHide };
inline constexpr size_t kFileOperationKinds = 8;
const char* nameOf(FileOperation kind);

class FaultyFileSystem final : public os::FileSystem {
 public:
  enum class Fault { kFail, kThrow };

  explicit FaultyFileSystem(os::FileSystem& inner) : inner_(inner) {}

  // The `k`-th operation of `kind` from now on (k from 1) fails; with `forGood` every later
  // one as well. One fault is armed at a time; arming another replaces it.
  void failNth(FileOperation kind, int k, bool forGood = false, Fault fault = Fault::kFail) EXCLUDES(mutex_);
  void heal() EXCLUDES(mutex_);
  // How often the armed fault has struck.
  int strikes() const EXCLUDES(mutex_);
  // Operations of `kind` since the last failNth or heal.
  int count(FileOperation kind) const EXCLUDES(mutex_);

  bool exists(const std::string& path) override;
  std::optional<std::string> read(const std::string& path) override;
  bool write(const std::string& path, std::string_view bytes) override;
  os::AppendResult appendIfUnchanged(const std::string& path, const std::optional<os::FileStamp>& expected,
                                     std::string_view bytes) override;
  std::optional<os::FileStamp> stamp(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool makeFolders(const std::string& path) override;
  bool hide(const std::string& path) override;
  std::string executableFolder() override { return inner_.executableFolder(); }

 private:
  // Counts the operation; true when it is to fail (it throws instead where the fault says so).
  bool fails(FileOperation kind) EXCLUDES(mutex_);

  os::FileSystem& inner_;
  mutable os::Mutex mutex_;
  std::array<int, kFileOperationKinds> counts_ GUARDED_BY(mutex_){};
  std::optional<FileOperation> kind_ GUARDED_BY(mutex_);
  int nth_ GUARDED_BY(mutex_) = 0;
  bool forGood_ GUARDED_BY(mutex_) = false;
  Fault fault_ GUARDED_BY(mutex_) = Fault::kFail;
  int strikes_ GUARDED_BY(mutex_) = 0;
};

}  // namespace corvalin::testing
