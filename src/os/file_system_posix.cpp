#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <type_traits>
#include <vector>

#include "os/codec.h"
#include "os/platform.h"

namespace corvalin::os {

const char kPathSeparator[] = "/";

namespace {

// The plugin's files are its own: nobody but their owner reads them (主人.ini holds the
// pending verification code). A replaced file keeps the mode it had.
constexpr mode_t kNewFileMode = 0600;

std::string native(const std::string& path) { return utf8FromCp936(path); }

FileStamp stampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<uint64_t>(st.st_ino)};
}

bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool writeAllAndClose(int fd, std::string_view bytes) {
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes);
  return ::close(fd) == 0 && written;
}

// A name beside the file that no other writer of this process or another one uses.
constinit std::atomic<unsigned> temporaryCounter{0};

std::string temporaryNameFor(const std::string& nativePath) {
  return nativePath + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(temporaryCounter.fetch_add(1));
}

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat st;
    return !path.empty() && ::stat(native(path).c_str(), &st) == 0;
  }

  std::optional<std::string> read(const std::string& path) override {
    const int fd = ::open(native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
  }

  bool write(const std::string& path, std::string_view bytes) override {
    const std::string target = native(path);
    struct stat old;
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    const std::string temporary = temporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // The mode given to open is cut by the process's umask; the file's own mode is not.
    const bool ready = ::fchmod(fd, mode) == 0 && writeAllAndClose(fd, bytes);
    if (!ready || ::rename(temporary.c_str(), target.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }

  AppendResult appendIfUnchanged(const std::string& path, const std::optional<FileStamp>& expected,
                                 std::string_view bytes) override {
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (expected ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(native(path).c_str(), flags, kNewFileMode);
    if (fd < 0) {
      const bool changed = expected ? errno == ENOENT : errno == EEXIST;
      return {changed ? AppendOutcome::kChanged : AppendOutcome::kFailed, std::nullopt};
    }
    struct stat st;
    if (expected) {
      const bool known = ::fstat(fd, &st) == 0;
      if (!known || stampOf(st) != *expected) {
        ::close(fd);
        return {known ? AppendOutcome::kChanged : AppendOutcome::kFailed, std::nullopt};
      }
    }
    // Closing changes nothing of the stamp here: the handle that wrote tells it.
    const bool written = writeAll(fd, bytes);
    const std::optional<FileStamp> after = written && ::fstat(fd, &st) == 0 ? std::optional(stampOf(st)) : std::nullopt;
    if (::close(fd) != 0 || !written) return {AppendOutcome::kFailed, std::nullopt};
    return {AppendOutcome::kAppended, after};
  }

  std::optional<FileStamp> stamp(const std::string& path) override {
    struct stat st;
    if (path.empty() || ::stat(native(path).c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
  }

  bool remove(const std::string& path) override { return ::unlink(native(path).c_str()) == 0; }

  bool makeFolders(const std::string& path) override {
    const std::string p = native(path);
    for (size_t pos = 1; pos <= p.size(); ++pos) {
      if (pos != p.size() && p[pos] != '/') continue;
      const std::string prefix = p.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool hide(const std::string& path) override { return exists(path); }

  std::string executableFolder() override {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return cp936FromUtf8(path.substr(0, slash));
  }
};

// At namespace scope: built before any export can run, so no first call has to take a lock.
static_assert(std::is_trivially_destructible_v<PosixFileSystem>);
constinit PosixFileSystem files;

}  // namespace

FileSystem& systemFileSystem() { return files; }

}  // namespace corvalin::os
