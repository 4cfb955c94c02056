#include <windows.h>
#include <dbghelp.h>

#include <type_traits>
#include <vector>

#include "os/platform.h"

namespace corvalin::os {

const char kPathSeparator[] = "\\";

namespace {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

uint64_t word64(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The creation time stands for the identity: a file deleted and made anew has another one.
FileStamp stampOf(uint64_t size, const FILETIME& lastWrite, const FILETIME& created) {
  return FileStamp{size, static_cast<int64_t>(word64(lastWrite.dwHighDateTime, lastWrite.dwLowDateTime)),
                   word64(created.dwHighDateTime, created.dwLowDateTime)};
}

std::optional<FileStamp> stampOfHandle(HANDLE file) {
  FILETIME created, lastWrite;
  LARGE_INTEGER size;
  if (!GetFileTime(file, &created, nullptr, &lastWrite) || !GetFileSizeEx(file, &size)) return std::nullopt;
  return stampOf(static_cast<uint64_t>(size.QuadPart), lastWrite, created);
}

bool writeAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size());
}

class Win32FileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
  }

  std::optional<std::string> read(const std::string& path) override {
    Handle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(f.h, buf, sizeof buf, &n, nullptr)) return std::nullopt;
      if (n == 0) return bytes;
      bytes.append(buf, n);
    }
  }

  bool write(const std::string& path, std::string_view bytes) override {
    // TRUNCATE_EXISTING keeps the attributes (a hidden file stays hidden); CREATE_NEW makes it.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    Handle f(h);
    return f.h != INVALID_HANDLE_VALUE && writeAll(f.h, bytes);
  }

  AppendResult appendIfUnchanged(const std::string& path, const std::optional<FileStamp>& expected,
                                 std::string_view bytes) override {
    {
      Handle f(CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           expected ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (f.h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool changed = expected ? error == ERROR_FILE_NOT_FOUND : error == ERROR_FILE_EXISTS;
        return {changed ? AppendOutcome::kChanged : AppendOutcome::kFailed, std::nullopt};
      }
      if (expected) {
        const std::optional<FileStamp> found = stampOfHandle(f.h);
        if (!found) return {AppendOutcome::kFailed, std::nullopt};
        if (*found != *expected) return {AppendOutcome::kChanged, std::nullopt};
      }
      if (!writeAll(f.h, bytes)) return {AppendOutcome::kFailed, std::nullopt};
    }
    // Taken once the handle is closed: a file system may set the write time only then.
    return {AppendOutcome::kAppended, stamp(path)};
  }

  std::optional<FileStamp> stamp(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return stampOf(word64(data.nFileSizeHigh, data.nFileSizeLow), data.ftLastWriteTime, data.ftCreationTime);
  }

  bool remove(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  bool makeFolders(const std::string& path) override { return MakeSureDirectoryPathExists(path.c_str()) != 0; }

  bool hide(const std::string& path) override { return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0; }

  std::string executableFolder() override {
    std::vector<char> buf(MAX_PATH);
    for (;;) {
      const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (n == 0) return {};
      if (n < buf.size()) {
        std::string path(buf.data(), n);
        const size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
      }
      buf.resize(buf.size() * 2);
    }
  }
};

// At namespace scope: built before any export can run, so no first call has to take a lock.
static_assert(std::is_trivially_destructible_v<Win32FileSystem>);
constinit Win32FileSystem files;

}  // namespace

FileSystem& systemFileSystem() { return files; }

}  // namespace corvalin::os
