// Win32 only: the INI store that calls the Windows profile functions themselves.
#pragma once

#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

class ProfileIniStore final : public IniStore {
 public:
  std::string read(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view fallback = {}) override;
  bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) override;
};

}  // namespace corvalin::datafiles
