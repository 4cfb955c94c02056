/*
 * Builds the default readEach from one read() per key: values follow the order of keys, but the
 * file may change between reads.
 */
#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

std::vector<std::string> IniStore::readEach(const std::string& path, std::string_view section,
                                            const std::vector<std::string>& keys) {
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const std::string& key : keys) values.push_back(read(path, section, key));
  return values;
}

}  // namespace corvalin::datafiles
