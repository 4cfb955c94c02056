// The data-files layer: INI access with the rules of the Windows profile functions, and the
// plugin's files, sections and keys (data_files.h). Uses only the OS seam.
//
// This header: one read or one write of one key, each a complete open-access-close of the
// file, so concurrent users see whole values of single keys.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::datafiles {

// The profile functions' read buffer, terminating NUL included.
inline constexpr size_t kReadBufferBytes = 10240;

class IniStore {
 public:
  virtual ~IniStore() = default;

  // The value of the first entry `key` of the first section `section` (names compared without
  // regard to case, surrounding white space ignored), one pair of enclosing quotes removed,
  // cut to the read buffer. A missing file, section or key gives `fallback`.
  virtual std::string read(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view fallback = {}) = 0;

  // Replaces the entry's value, or appends the entry to its section, or appends the section,
  // creating the file (not its folder). False when the file could not be written.
  virtual bool write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) = 0;
};

// Our own implementation of the profile functions' rules, the same on every platform.
class PortableIniStore final : public IniStore {
 public:
  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view fallback = {}) override;
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) override;
};

// The store of the build's platform: the profile functions on Windows, the portable store
// elsewhere.
IniStore& platformIniStore();

}  // namespace corvalin::datafiles
