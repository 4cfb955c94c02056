// The OS seam: files and folders. Paths are plugin texts (code page 936); on Linux they are
// converted to UTF-8 here, so names on disk are readable there while file contents stay cp936.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalin::os {

// The separator between folders of a plugin path: "\" on Windows, "/" on Linux.
extern const char kPathSeparator[];

// True when a search for this exact path finds an entry (a file or a folder).
bool fileExists(const std::string& path);

// Removes a file; false when it could not be removed (a missing file included).
bool deleteFile(const std::string& path);

// Sets the file's attribute word (2 = hidden). On Linux there is no such word: it succeeds
// when the file exists and changes nothing.
bool setFileAttributes(const std::string& path, uint32_t attributes);
inline constexpr uint32_t kAttributeHidden = 2;

// Creates every missing folder of a path that ends with a separator.
bool makeDirectories(const std::string& path);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

// Replaces the file's content, creating the file but not its folder.
bool writeFileBytes(const std::string& path, std::string_view bytes);

// Adds the bytes at the end of the file, creating the file but not its folder.
bool appendFileBytes(const std::string& path, std::string_view bytes);

// What tells that a file changed without reading it: its size and last write time (and, where
// the system has one, its identity, so a file deleted and made anew differs).
struct FileStamp {
  uint64_t size = 0;
  int64_t lastWrite = 0;
  uint64_t identity = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// Nothing when the file does not exist.
std::optional<FileStamp> fileStamp(const std::string& path);

}  // namespace corvalin::os
