#include "shell/plugin_module.h"

#include "json/node_heap.h"

namespace corvalin::shell {

namespace {

// Made at load by the module's static initialisation, so that no export has to make it (and
// take a lock doing so) on a host thread.
PluginModule* instance = new PluginModule();

// Quiet, or else Uninit could not wait for a worker that called it, which has left since.
bool nothingRuns(PluginModule& module) {
  return module.quiet.load() || (module.gate.closedAndEmpty() && module.state.workersGone());
}

}  // namespace

PluginModule& pluginModule() { return *instance; }

void releasePluginModule() {
  PluginModule* module = instance;
  if (!module || !nothingRuns(*module)) return;
  instance = nullptr;
  delete module;
  json::releasePooledChunks();
}

}  // namespace corvalin::shell
