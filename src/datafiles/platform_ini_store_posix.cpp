/*
 * Returns a reference to one function-local store, shared by its callers.
 */
#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

IniStore& platformIniStore() {
  static PortableIniStore store;
  return store;
}

}  // namespace corvalin::datafiles
