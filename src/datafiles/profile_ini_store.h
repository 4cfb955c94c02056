// Win32 only: the INI store that calls the Windows profile functions themselves.
#pragma once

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
  // The system's lock around the profile functions does not cover it.
  bool appendLines(const std::string& path, std::string_view lines) override;
  std::vector<std::string> keys(const std::string& path, std::string_view section) override;
  bool removeEvery(const std::string& path, std::string_view section, std::string_view key) override;

 private:
  os::FileSystem& files_;
  PortableIniStore portable_;
};

}  // namespace corvalin::datafiles
