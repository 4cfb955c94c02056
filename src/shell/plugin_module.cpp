#include "shell/plugin_module.h"

#include "json/node_heap.h"

namespace corvalin::shell {

namespace {

// Made at load by the module's static initialisation, so that no export has to make it (and
// take a lock doing so) on a host thread.
PluginModule* instance = new PluginModule();

}  // namespace

PluginModule& pluginModule() { return *instance; }

void releasePluginModule() {
  PluginModule* module = instance;
  if (!module || !module->quiet.load()) return;
  instance = nullptr;
  delete module;
  json::releasePooledChunks();
}

}  // namespace corvalin::shell
