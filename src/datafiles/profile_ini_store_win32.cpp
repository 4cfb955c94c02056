#include <windows.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "datafiles/profile_ini_store.h"

namespace corvalin::datafiles {

std::string ProfileIniStore::read(const std::string& path, std::string_view section, std::string_view key,
                                  std::string_view fallback) {
  std::vector<char> buf(kReadBufferBytes, '\0');
  const std::string s(section), k(key), d(fallback);
  const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buf.data(), static_cast<DWORD>(buf.size()),
                                           path.c_str());
  // The buffer is a C string: a cut that stops before a double-byte character leaves a byte
  // behind the text that is not part of it.
  return std::string(buf.data(), strnlen(buf.data(), n));
}

bool ProfileIniStore::write(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value) {
  const std::string s(section), k(key), v(value);
  return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), path.c_str()) != 0;
}

bool ProfileIniStore::appendLines(const std::string& path, std::string_view lines) {
  return files_.append(path, lines);
}

namespace {

// At namespace scope: built when the module loads, before any export can run, so no first
// call has to take a lock.
static_assert(std::is_trivially_destructible_v<ProfileIniStore>);
ProfileIniStore store(os::systemFileSystem());

}  // namespace

IniStore& systemIniStore() { return store; }

}  // namespace corvalin::datafiles
