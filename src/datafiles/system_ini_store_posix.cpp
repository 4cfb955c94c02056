#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

namespace {

// At namespace scope: built when the module loads, before any export can run, so no first
// call has to take a lock.
PortableIniStore store(os::systemFileSystem());

}  // namespace

IniStore& systemIniStore() { return store; }

}  // namespace corvalin::datafiles
