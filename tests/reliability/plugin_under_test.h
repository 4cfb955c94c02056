// The real plugin (libcorvalin.so, or Corvalin.dll under Wine) loaded from the test's own
// folder as a host loads it, initialised with the fake host's table and enabled, with its
// data folder next to the executable.
#pragma once

#include <memory>
#include <string>

#include "loader/plugin_library.h"
#include "support/plugin_data_folder.h"

namespace corvalin::testing {

// Loads the library (this build's next to the executable when no file is given), runs Init
// with the table (the fake host's when left out) and Enable. Null when the library cannot be
// loaded or Init rejects the table; `error` says why.
std::unique_ptr<loader::PluginLibrary> loadEnabledPlugin(std::string* error, const std::string& table = {},
                                                         const std::string& file = {});

}  // namespace corvalin::testing
