#include <windows.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "datafiles/profile_ini_store.h"

namespace corvalin::datafiles {

namespace {

// The profile functions may keep a file's content from their last access, and tell that the
// file changed by its last write time alone, which two writes within one tick of the clock
// share: after a write of the file past them, they read it anew.
bool forgetCachedFile(const std::string& path, bool changed) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return changed;
}

}  // namespace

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

std::vector<std::string> ProfileIniStore::readEach(const std::string& path, std::string_view section,
                                                   const std::vector<std::string>& keys) {
  return portable_.readEach(path, section, keys);
}

bool ProfileIniStore::appendLines(const std::string& path, std::string_view lines) {
  return forgetCachedFile(path, files_.append(path, lines));
}

std::vector<std::string> ProfileIniStore::keys(const std::string& path, std::string_view section) {
  const std::string s(section);
  // A list that does not fit comes back cut, its length two less than the buffer's (or one
  // less when the conversion to the code page did not fit): the buffer grows until it fits.
  constexpr DWORD kLargestBuffer = DWORD{1} << 28;
  for (DWORD size = kReadBufferBytes;; size *= 2) {
    std::vector<char> buf(size, '\0');
    const DWORD n = GetPrivateProfileStringA(s.c_str(), nullptr, "", buf.data(), size, path.c_str());
    if (n + 2 < size || size >= kLargestBuffer) {
      std::vector<std::string> names;
      for (DWORD at = 0; at < n;) {
        const size_t length = strnlen(buf.data() + at, n - at);
        names.emplace_back(buf.data() + at, length);
        at += static_cast<DWORD>(length) + 1;
      }
      return names;
    }
  }
}

bool ProfileIniStore::removeEvery(const std::string& path, std::string_view section, std::string_view key) {
  return forgetCachedFile(path, portable_.removeEvery(path, section, key));
}

namespace {

// At namespace scope: built when the module loads, before any export can run, so no first
// call has to take a lock.
static_assert(std::is_trivially_destructible_v<ProfileIniStore>);
ProfileIniStore store(os::systemFileSystem());

}  // namespace

IniStore& systemIniStore() { return store; }

}  // namespace corvalin::datafiles
