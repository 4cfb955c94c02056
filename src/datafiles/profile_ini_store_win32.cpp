#include "datafiles/profile_ini_store.h"

#include <windows.h>

#include <vector>

namespace corvalin::datafiles {

std::string ProfileIniStore::read(const std::string& path, std::string_view section, std::string_view key,
                                  std::string_view fallback) {
  std::vector<char> buf(kReadBufferBytes, '\0');
  const std::string s(section), k(key), d(fallback);
  const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                           static_cast<DWORD>(buf.size()), path.c_str());
  return std::string(buf.data(), n);
}

bool ProfileIniStore::write(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value) {
  const std::string s(section), k(key), v(value);
  return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), path.c_str()) != 0;
}

IniStore& platformIniStore() {
  static ProfileIniStore store;
  return store;
}

}  // namespace corvalin::datafiles
