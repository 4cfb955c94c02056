#include "support/faulty_file_system.h"

#include <stdexcept>

namespace corvalin::testing {

const char* nameOf(FileOperation kind) {
  // Indexed by the enumerator's value, so the names must keep the order of FileOperation.
  static constexpr const char* kNames[] = {"exists", "read",   "write",       "append",
                                           "stamp",  "remove", "makeFolders", "hide"};
  return kNames[static_cast<size_t>(kind)];
}

void FaultyFileSystem::failNth(FileOperation kind, int k, bool forGood, Fault fault) {
  os::MutexLock lock(mutex_);
  // Counting starts afresh, so k = 1 hits the next call of that kind, whatever came before.
  counts_ = {};
  kind_ = kind;
  nth_ = k;
  forGood_ = forGood;
  fault_ = fault;
  strikes_ = 0;
}

void FaultyFileSystem::heal() {
  os::MutexLock lock(mutex_);
  counts_ = {};
  // With no kind set, the comparison in fails() never matches; calls are still counted.
  kind_.reset();
  strikes_ = 0;
}

int FaultyFileSystem::strikes() const {
  os::MutexLock lock(mutex_);
  return strikes_;
}

int FaultyFileSystem::count(FileOperation kind) const {
  os::MutexLock lock(mutex_);
  return counts_[static_cast<size_t>(kind)];
}

bool FaultyFileSystem::fails(FileOperation kind) {
  Fault fault;
  {
    os::MutexLock lock(mutex_);
    const int n = ++counts_[static_cast<size_t>(kind)];
    // With nth_ = 2, call 1 passes and call 2 fails; call 3 passes again unless forGood_ is set.
    if (kind_ != kind || n < nth_ || (n > nth_ && !forGood_)) return false;
    ++strikes_;
    fault = fault_;
  }
  // Thrown after the lock is released, using the copy of the fault taken under it.
  if (fault == Fault::kThrow) throw std::runtime_error(std::string("injected fault: ") + nameOf(kind));
  return true;
}

bool FaultyFileSystem::exists(const std::string& path) { return !fails(FileOperation::kExists) && inner_.exists(path); }

std::optional<std::string> FaultyFileSystem::read(const std::string& path) {
  if (fails(FileOperation::kRead)) return std::nullopt;
  return inner_.read(path);
}

// An injected failure leaves the file untouched; no part of the bytes is written.
bool FaultyFileSystem::write(const std::string& path, std::string_view bytes) {
  return !fails(FileOperation::kWrite) && inner_.write(path, bytes);
}

os::AppendResult FaultyFileSystem::appendIfUnchanged(const std::string& path,
                                                     const std::optional<os::FileStamp>& expected,
                                                     std::string_view bytes) {
  if (fails(FileOperation::kAppend)) return {os::AppendOutcome::kFailed, std::nullopt};
  return inner_.appendIfUnchanged(path, expected, bytes);
}

std::optional<os::FileStamp> FaultyFileSystem::stamp(const std::string& path) {
  if (fails(FileOperation::kStamp)) return std::nullopt;
  return inner_.stamp(path);
}

bool FaultyFileSystem::remove(const std::string& path) { return !fails(FileOperation::kRemove) && inner_.remove(path); }

bool FaultyFileSystem::makeFolders(const std::string& path) {
  return !fails(FileOperation::kMakeFolders) && inner_.makeFolders(path);
}

bool FaultyFileSystem::hide(const std::string& path) { return !fails(FileOperation::kHide) && inner_.hide(path); }

}  // namespace corvalin::testing
