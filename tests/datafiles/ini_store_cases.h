// The INI stores under test: our portable one everywhere, and on Windows also the store over
// the system's profile functions, so each expectation is checked against the real thing.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/ini_store.h"
#ifdef _WIN32
#include "datafiles/profile_ini_store.h"
#endif

namespace corvalin::datafiles {

struct StoreUnderTest {
  std::string name;
  std::shared_ptr<IniStore> store;
  bool portable;
};
inline void PrintTo(const StoreUnderTest& store, std::ostream* out) { *out << store.name; }

inline std::vector<StoreUnderTest> storesUnderTest() {
  std::vector<StoreUnderTest> stores{{"portable", std::make_shared<PortableIniStore>(os::systemFileSystem()), true}};
#ifdef _WIN32
  stores.push_back({"profile", std::make_shared<ProfileIniStore>(os::systemFileSystem()), false});
#endif
  return stores;
}

}  // namespace corvalin::datafiles
