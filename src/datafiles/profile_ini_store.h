// Win32 only: the INI store that calls the Windows profile functions themselves.
#pragma once

#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

class ProfileIniStore final : public IniStore {
 public:
  explicit ProfileIniStore(os::FileSystem& files) : files_(files) {}

  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view fallback = {}) override;
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) override;
  // The profile functions have no append; the system's lock around them does not cover it.
  os::AppendResult appendLines(const std::string& path, const std::optional<os::FileStamp>& expected,
                               std::string_view lines) override;
  std::vector<std::string> keys(const std::string& path, std::string_view section) override;
  bool removeKey(const std::string& path, std::string_view section, std::string_view key) override;

 private:
  os::FileSystem& files_;
};

}  // namespace corvalin::datafiles
