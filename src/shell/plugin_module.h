// The one instance of the plugin in the process: its state and the door of its exports. It is
// made when the module loads, before the host can call an export, and released when the host
// unloads the module; only the exports and the module's teardown touch it.
#pragma once

#include <atomic>
#include <cstdint>

#include "monitor/plugin_state.h"
#include "shell/export_gate.h"

namespace corvalin::shell {

struct PluginModule {
  monitor::PluginState state;
  ExportGate gate;
  // Init and Uninit one at a time: Init opens the door only once Uninit has ended the workers.
  os::Mutex lifecycle;
  // The thread inside Init or Uninit, 0 when none: Init called again from there (from a host
  // function the plugin called meanwhile) would wait for itself.
  std::atomic<uint64_t> lifecycleThread{0};
  // One Uninit at a time: another one returns at once, since the one under way may be waiting
  // for the thread that calls it.
  std::atomic<bool> uninitUnderWay{false};
  // Nothing of the plugin runs: no export is inside and no worker is left (Uninit ended them,
  // or no export has been called since the module loaded).
  std::atomic<bool> quiet{true};
};

PluginModule& pluginModule();

// The module's teardown. The state is released only when it is quiet (or its door is closed
// and the workers an Uninit from their own call could not wait for have left since): a host
// that unloads without Uninit, or a process that exits with workers waiting, leaves it, because freeing
// what a thread may still use (or waiting for a lock a thread killed at exit may hold) would
// take the host down.
void releasePluginModule();

}  // namespace corvalin::shell
