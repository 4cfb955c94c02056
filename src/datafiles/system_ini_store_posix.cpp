#include <type_traits>

#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

namespace {

// At namespace scope: built when the module loads, before any export can run, so no first
// call has to take a lock.
static_assert(std::is_trivially_destructible_v<PortableIniStore>);
PortableIniStore store(os::systemFileSystem());

}  // namespace

IniStore& systemIniStore() { return store; }

}  // namespace corvalin::datafiles
