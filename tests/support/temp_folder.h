// A fresh folder for one test, removed with everything in it afterwards. Its path is a
// plugin text (code page 936) ending with the path separator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvalin::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::filesystem::path native_;
  std::string path_;
};

// The native path of a plugin text path (UTF-8 on Linux, the same bytes on Windows).
std::filesystem::path nativePath(const std::string& pluginPath);

// True when the plugin path (with or without its trailing separator) names a folder.
bool folderExists(const std::string& pluginPath);

// Writes as a program other than the plugin would, with the C++ library's streams: the
// bytes added at the end of the file, or replacing its content in place (the file stays the
// same file). False when the file could not be written.
bool appendOutside(const std::string& pluginPath, std::string_view bytes);
bool rewriteOutside(const std::string& pluginPath, std::string_view bytes);

// The ticks a second of a file stamp's write time: nanoseconds on Linux, the 100 ns of a
// FILETIME on Windows.
extern const int64_t kStampTicksPerSecond;

// Writes a scratch file in `folder` (a plugin path ending with the separator) until the file
// system gives a new write a later time than `lastWrite`: a change made then is one the stamp
// can tell from the last, also where the file system's clock is coarse. False when it has not
// moved on within two seconds.
bool awaitFileClockPast(const std::string& folder, int64_t lastWrite);

// Removes a folder tree given as a plugin path; no error when it is missing.
void removeTree(const std::string& pluginPath);

// The folder of the running test executable, as a plugin path without a trailing separator.
std::string executableFolder();

}  // namespace corvalin::testing
