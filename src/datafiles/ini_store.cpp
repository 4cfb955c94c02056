#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

bool readsBackAsWritten(std::string_view value) {
  if (value.size() >= kReadBufferBytes) return false;
  for (const char c : value)
    if (c < ' ' || c > '~') return false;
  if (value.empty()) return true;
  const auto bare = [](char c) { return c != ' ' && c != '"' && c != '\''; };
  return bare(value.front()) && bare(value.back());
}

std::vector<std::string> IniStore::readEach(const std::string& path, std::string_view section,
                                            const std::vector<std::string>& keys) {
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const std::string& key : keys) values.push_back(read(path, section, key));
  return values;
}

}  // namespace corvalin::datafiles
