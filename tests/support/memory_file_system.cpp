#include "support/memory_file_system.h"

namespace corvalin::testing {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string withoutTrailingSeparators(std::string path) {
  while (!path.empty() && isSeparator(path.back())) path.pop_back();
  return path;
}

std::string folderOf(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::string executableFolder) : executableFolder_(std::move(executableFolder)) {}

bool MemoryFileSystem::folderExists(const std::string& folder) const {
  return folder.empty() || folders_.contains(withoutTrailingSeparators(folder));
}

bool MemoryFileSystem::mayHoldFile(const std::string& path) const {
  return !path.empty() && !isSeparator(path.back()) && !folders_.contains(path) && folderExists(folderOf(path));
}

void MemoryFileSystem::touch(File& file) { file.lastWrite = ++ticks_; }

void MemoryFileSystem::entriesChanged(const std::string& path) {
  const auto folder = folders_.find(withoutTrailingSeparators(folderOf(path)));
  if (folder != folders_.end()) folder->second.lastChange = ++ticks_;
}

bool MemoryFileSystem::exists(const std::string& path) {
  os::MutexLock lock(mutex_);
  return files_.contains(path) || (!path.empty() && folders_.contains(withoutTrailingSeparators(path)));
}

std::optional<std::string> MemoryFileSystem::read(const std::string& path) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

bool MemoryFileSystem::write(const std::string& path, std::string_view bytes) {
  os::MutexLock lock(mutex_);
  if (!mayHoldFile(path)) return false;
  auto [it, fresh] = files_.try_emplace(path);
  if (fresh) {
    it->second.identity = nextIdentity_++;
    entriesChanged(path);
  }
  it->second.bytes = std::string(bytes);
  touch(it->second);
  return true;
}

os::AppendResult MemoryFileSystem::appendIfUnchanged(const std::string& path,
                                                     const std::optional<os::FileStamp>& expected,
                                                     std::string_view bytes) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (expected) {
    if (it == files_.end() || stampOf(it->second) != *expected) return {os::AppendOutcome::kChanged, std::nullopt};
  } else {
    if (it != files_.end()) return {os::AppendOutcome::kChanged, std::nullopt};
    if (!mayHoldFile(path)) return {os::AppendOutcome::kFailed, std::nullopt};
  }
  File& file = expected ? it->second : files_[path];
  if (!expected) {
    file.identity = nextIdentity_++;
    entriesChanged(path);
  }
  file.bytes += bytes;
  touch(file);
  return {os::AppendOutcome::kAppended, stampOf(file)};
}

std::optional<os::FileStamp> MemoryFileSystem::stamp(const std::string& path) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (it != files_.end()) return stampOf(it->second);
  const auto folder = path.empty() ? folders_.end() : folders_.find(withoutTrailingSeparators(path));
  if (folder == folders_.end()) return std::nullopt;
  return os::FileStamp{0, folder->second.lastChange, folder->second.identity};
}

bool MemoryFileSystem::remove(const std::string& path) {
  os::MutexLock lock(mutex_);
  if (files_.erase(path) != 1) return false;
  entriesChanged(path);
  return true;
}

bool MemoryFileSystem::makeFolders(const std::string& path) {
  os::MutexLock lock(mutex_);
  const std::string folder = withoutTrailingSeparators(path);
  for (size_t at = 0; at <= folder.size(); ++at) {
    if (at != folder.size() && !isSeparator(folder[at])) continue;
    const std::string prefix = folder.substr(0, at);
    if (prefix.empty()) continue;
    if (files_.contains(prefix)) return false;
    if (folders_.try_emplace(prefix, Folder{nextIdentity_, ticks_ + 1}).second) {
      ++nextIdentity_;
      ++ticks_;
    }
  }
  return true;
}

bool MemoryFileSystem::hide(const std::string& path) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return false;
  it->second.hidden = true;
  return true;
}

bool MemoryFileSystem::hidden(const std::string& path) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  return it != files_.end() && it->second.hidden;
}

std::map<std::string, std::string> MemoryFileSystem::files() {
  os::MutexLock lock(mutex_);
  std::map<std::string, std::string> all;
  for (const auto& [path, file] : files_) all.emplace(path, file.bytes);
  return all;
}

}  // namespace corvalin::testing
