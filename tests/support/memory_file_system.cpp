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
  if (fresh) it->second.identity = nextIdentity_++;
  it->second.bytes = std::string(bytes);
  touch(it->second);
  return true;
}

os::AppendOutcome MemoryFileSystem::appendIfUnchanged(const std::string& path,
                                                      const std::optional<os::FileStamp>& expected,
                                                      std::string_view bytes) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (expected) {
    if (it == files_.end() || stampOf(it->second) != *expected) return os::AppendOutcome::kChanged;
  } else {
    if (it != files_.end()) return os::AppendOutcome::kChanged;
    if (!mayHoldFile(path)) return os::AppendOutcome::kFailed;
  }
  File& file = expected ? it->second : files_[path];
  if (!expected) file.identity = nextIdentity_++;
  file.bytes += bytes;
  touch(file);
  return os::AppendOutcome::kAppended;
}

std::optional<os::FileStamp> MemoryFileSystem::stamp(const std::string& path) {
  os::MutexLock lock(mutex_);
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return stampOf(it->second);
}

bool MemoryFileSystem::remove(const std::string& path) {
  os::MutexLock lock(mutex_);
  return files_.erase(path) == 1;
}

bool MemoryFileSystem::makeFolders(const std::string& path) {
  os::MutexLock lock(mutex_);
  const std::string folder = withoutTrailingSeparators(path);
  for (size_t at = 0; at <= folder.size(); ++at) {
    if (at != folder.size() && !isSeparator(folder[at])) continue;
    const std::string prefix = folder.substr(0, at);
    if (prefix.empty()) continue;
    if (files_.contains(prefix)) return false;
    folders_.insert(prefix);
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
