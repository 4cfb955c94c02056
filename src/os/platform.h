// The OS seam: the thin layer between Corvalin and the operating system. Every other layer
// may use it; it uses nothing of the plugin.
//
// This header: the platform object. Everything the plugin asks of the system about files,
// time and randomness goes through one `Platform`, which `PluginState` holds and hands to
// every layer that touches the OS. The system's implementations are one file per OS, chosen
// by CMake; tests hand in an in-memory file system, a manual clock and fault injection.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/local_date_time.h"

namespace corvalin::os {

class StopToken;

// The separator between folders of a plugin path: "\" on Windows, "/" on Linux.
extern const char kPathSeparator[];

// What tells that a file changed without reading it: its size and last write time (and, where
// the system has one, its identity, so a file deleted and made anew differs).
struct FileStamp {
  uint64_t size = 0;
  int64_t lastWrite = 0;
  uint64_t identity = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// How an append that expects a certain file ended.
enum class AppendOutcome {
  kAppended,
  kChanged,  // the file is not the one expected: nothing was written
  kFailed,   // it could not be opened or written
};
struct AppendResult {
  AppendOutcome outcome = AppendOutcome::kFailed;
  // Once appended: the file's stamp as the append left it (nothing when it could not be taken).
  std::optional<FileStamp> stamp;
};

// Files and folders. Paths are plugin texts (code page 936); the Linux implementation
// converts them to UTF-8, so names on disk are readable there while contents stay cp936.
//
// The interfaces below are never deleted through: their destructors are not virtual, so the
// system's implementations are trivially destructible and are never destroyed at all. A
// worker still running while a process exits then never calls into a destroyed object.
class FileSystem {
 public:
  // True when a search for this exact path finds an entry (a file or a folder).
  [[nodiscard]] virtual bool exists(const std::string& path) = 0;
  // The whole content, or nothing when the file is missing or cannot be read to its end.
  [[nodiscard]] virtual std::optional<std::string> read(const std::string& path) = 0;
  // Replaces the whole content, creating the file but not its folder. Natively the new
  // content goes to a temporary file that then takes the file's place, so no reader ever
  // sees a half-written file.
  [[nodiscard]] virtual bool write(const std::string& path, std::string_view bytes) = 0;
  // Adds the bytes at the end while the file is the one `expected` stamps, as the handle that
  // writes finds it when opened, so no change made before the append goes unseen. With nothing
  // expected it makes the file (not its folder), and one that exists is a change.
  [[nodiscard]] virtual AppendResult appendIfUnchanged(const std::string& path,
                                                       const std::optional<FileStamp>& expected,
                                                       std::string_view bytes) = 0;
  // Nothing when the file does not exist.
  [[nodiscard]] virtual std::optional<FileStamp> stamp(const std::string& path) = 0;
  // Removes a file; false when it could not be removed (a missing file included).
  [[nodiscard]] virtual bool remove(const std::string& path) = 0;
  // Creates every missing folder of a path that ends with a separator.
  [[nodiscard]] virtual bool makeFolders(const std::string& path) = 0;
  // Sets the file's attributes to hidden and nothing else (the attribute word 2). Linux has
  // no such word: there it succeeds when the file exists and changes nothing.
  [[nodiscard]] virtual bool hide(const std::string& path) = 0;
  // The folder of the executable of the current process, without a trailing separator;
  // empty when the system cannot tell.
  virtual std::string executableFolder() = 0;

 protected:
  ~FileSystem() = default;
};

// The time, and waits on it. Every wait of the plugin's workers is a wait on its clock, so
// a test's manual clock completes them when the test advances it.
class Clock {
 public:
  virtual LocalDateTime localNow() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t unixSeconds() = 0;
  // A time that only goes forward, for measuring how long something took.
  virtual std::chrono::milliseconds monotonicNow() = 0;
  // Waits up to `duration`: true when the whole time passed, false when the token was
  // stopped first.
  [[nodiscard]] virtual bool waitFor(StopToken& token, std::chrono::milliseconds duration) = 0;

 protected:
  ~Clock() = default;
};

// The operating system's cryptographically secure random source.
class SecureRandom {
 public:
  // Fills the buffer; false when the source failed (the buffer is then not to be used).
  [[nodiscard]] virtual bool fill(void* buffer, size_t size) = 0;

 protected:
  ~SecureRandom() = default;
};

class Platform {
 public:
  Platform(FileSystem& files, Clock& clock, SecureRandom& random) : files_(&files), clock_(&clock), random_(&random) {}

  FileSystem& files() const { return *files_; }
  Clock& clock() const { return *clock_; }
  SecureRandom& random() const { return *random_; }

 private:
  FileSystem* files_;
  Clock* clock_;
  SecureRandom* random_;
};

// The operating system's own implementations; they live as long as the module.
FileSystem& systemFileSystem();
Clock& systemClock();
SecureRandom& systemRandom();
inline Platform systemPlatform() { return Platform(systemFileSystem(), systemClock(), systemRandom()); }

}  // namespace corvalin::os
