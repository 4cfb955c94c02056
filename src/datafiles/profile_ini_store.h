// Win32 only: the INI store that calls the Windows profile functions themselves.
#pragma once

#include <atomic>
#include <cstddef>

#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

// What the profile functions do key by key only, reading or deleting many entries of a file,
// is done by the portable store (held to the profile functions by the differential test) in
// one access of the file; so is the append, which the profile functions do not have.
class ProfileIniStore final : public IniStore {
 public:
  explicit ProfileIniStore(os::FileSystem& files) : files_(files), portable_(files) {}

  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view fallback = {}) override;
  std::vector<std::string> readEach(const std::string& path, std::string_view section,
                                    const std::vector<std::string>& keys) override;
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) override;
  // The system's lock around the profile functions does not cover it. The profile functions'
  // copy of the file is forgotten before they next touch it, not at once: forgetting reads the
  // whole file, which every forward would then pay (a registry of 100,000 entries, 35 ms).
  os::AppendResult appendLines(const std::string& path, const std::optional<os::FileStamp>& expected,
                               std::string_view lines) override;
  std::vector<std::string> keys(const std::string& path, std::string_view section) override;
  bool removeEvery(const std::string& path, std::string_view section, std::string_view key) override;

 private:
  // Before the profile functions touch a file appended since, they forget their copy of it.
  void forgetIfAppended(const std::string& path);
  std::atomic<bool>& appendedSince(const std::string& path);

  static constexpr size_t kAppendMarks = 64;  // by the path's hash: two files sharing one forget more often
  os::FileSystem& files_;
  PortableIniStore portable_;
  std::atomic<bool> appended_[kAppendMarks] = {};
};

}  // namespace corvalin::datafiles
