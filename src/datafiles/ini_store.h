// The data-files layer: INI access with the rules of the Windows profile functions, and the
// plugin's files, sections and keys (data_files.h). Uses only the OS seam.
//
// This header: one read or one write of one key, each a complete open-access-close of the
// file. Like the profile functions, a store serialises its accesses within the process, so
// concurrent users see whole values and no write is lost to another one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::datafiles {

// The profile functions' read buffer, terminating NUL included.
inline constexpr size_t kReadBufferBytes = 10240;

// Never deleted through: the system's store is trivially destructible and never destroyed,
// so a worker still running while the process exits never uses a destroyed store.
class IniStore {
 public:
  // The value of the first entry `key` of the first section `section` (names compared without
  // regard to case, surrounding white space ignored), one pair of enclosing quotes removed,
  // cut to the read buffer. A missing file, section or key gives `fallback`.
  virtual std::string read(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view fallback = {}) = 0;

  // What read() gives for each of `keys`, without a default. The portable store reads the
  // file once for all of them.
  virtual std::vector<std::string> readEach(const std::string& path, std::string_view section,
                                            const std::vector<std::string>& keys);

  // Replaces the entry's value, or appends the entry to its section, or appends the section,
  // creating the file (not its folder). False when the file could not be written; the file
  // is then as it was.
  [[nodiscard]] virtual bool write(const std::string& path, std::string_view section, std::string_view key,
                                   std::string_view value) = 0;

  // Adds lines that the caller formatted as the store would at the end of the file, in the
  // same serialised order as the store's own accesses.
  [[nodiscard]] virtual bool appendLines(const std::string& path, std::string_view lines) = 0;

  // The key names of the first section `section`, in file order, as the profile functions
  // list them when asked without a key name: entries without "=" and names starting with
  // ";" are left out, an empty first name leaves none; `section` is compared untrimmed. A
  // missing file or section gives none.
  virtual std::vector<std::string> keys(const std::string& path, std::string_view section) = 0;

  // Deletes every entry `key` of the sections named `section` (names compared untrimmed), in
  // one rewrite of the file: what the profile functions' deletion of one key does, repeated
  // until none is left. A missing file or entry leaves everything as it is. False when the
  // file could not be read or written (the file is then as it was).
  [[nodiscard]] virtual bool removeEvery(const std::string& path, std::string_view section, std::string_view key) = 0;

 protected:
  ~IniStore() = default;
};

// Our own implementation of the profile functions' rules, the same on every platform. A write
// or a deletion changes the line of the entry it concerns and no other byte of the file.
class PortableIniStore final : public IniStore {
 public:
  explicit PortableIniStore(os::FileSystem& files) : files_(files) {}

  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view fallback = {}) override EXCLUDES(mutex_);
  std::vector<std::string> readEach(const std::string& path, std::string_view section,
                                    const std::vector<std::string>& keys) override EXCLUDES(mutex_);
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) override
      EXCLUDES(mutex_);
  bool appendLines(const std::string& path, std::string_view lines) override EXCLUDES(mutex_);
  std::vector<std::string> keys(const std::string& path, std::string_view section) override EXCLUDES(mutex_);
  bool removeEvery(const std::string& path, std::string_view section, std::string_view key) override EXCLUDES(mutex_);

 private:
  os::FileSystem& files_;
  os::Mutex mutex_;
};

// The store of the build's platform, one per process as the profile functions are: the
// profile functions themselves on Windows, the portable store over the system's files
// elsewhere.
IniStore& systemIniStore();

}  // namespace corvalin::datafiles
