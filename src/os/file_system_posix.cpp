#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/codec.h"
#include "os/file_system.h"

namespace corvalin::os {

const char kPathSeparator[] = "/";

namespace {
std::string native(const std::string& path) { return utf8FromCp936(path); }
}  // namespace

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(native(path).c_str(), &st) == 0;
}

bool deleteFile(const std::string& path) { return ::unlink(native(path).c_str()) == 0; }

bool setFileAttributes(const std::string& path, uint32_t) { return fileExists(path); }

bool makeDirectories(const std::string& path) {
  const std::string p = native(path);
  for (size_t pos = 1; pos <= p.size(); ++pos) {
    if (pos != p.size() && p[pos] != '/') continue;
    const std::string prefix = p.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> readFileBytes(const std::string& path) {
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

namespace {
bool writeAll(int fd, std::string_view bytes) {
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}
}  // namespace

bool writeFileBytes(const std::string& path, std::string_view bytes) {
  return writeAll(::open(native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), bytes);
}

bool appendFileBytes(const std::string& path, std::string_view bytes) {
  return writeAll(::open(native(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666), bytes);
}

std::optional<FileStamp> fileStamp(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(native(path).c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<uint64_t>(st.st_ino)};
}

}  // namespace corvalin::os
