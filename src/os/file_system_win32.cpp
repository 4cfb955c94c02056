#include <windows.h>
#include <dbghelp.h>

#include "os/file_system.h"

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
}  // namespace

bool fileExists(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool setFileAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != 0;
}

bool makeDirectories(const std::string& path) { return MakeSureDirectoryPathExists(path.c_str()) != 0; }

std::optional<std::string> readFileBytes(const std::string& path) {
  Handle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (f.h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(f.h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  return bytes;
}

bool writeFileBytes(const std::string& path, std::string_view bytes) {
  // TRUNCATE_EXISTING keeps the attributes (a hidden file stays hidden); CREATE_NEW makes it.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  Handle f(h);
  if (f.h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return bytes.empty() ||
         (WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
}

bool appendFileBytes(const std::string& path, std::string_view bytes) {
  Handle f(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (f.h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return bytes.empty() ||
         (WriteFile(f.h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
}

std::optional<FileStamp> fileStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  const auto word64 = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  return FileStamp{
      word64(data.nFileSizeHigh, data.nFileSizeLow),
      static_cast<int64_t>(word64(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)),
      word64(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime)};
}

}  // namespace corvalin::os
