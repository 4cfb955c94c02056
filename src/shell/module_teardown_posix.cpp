#include "shell/plugin_module.h"

namespace {

// Runs when the library is unloaded (dlclose) and when the process exits.
__attribute__((destructor)) void tearDownModule() { corvalin::shell::releasePluginModule(); }

}  // namespace
