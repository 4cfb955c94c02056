// How the scenario runner runs: its patience, and the host it starts each scenario with.
#pragma once

#include <chrono>

#include "devhost/dev_host.h"

namespace corvalin::devhost {

struct RunnerOptions {
  std::chrono::milliseconds timeout{5000};  // how long an expectation waits for what it expects
  std::chrono::milliseconds settle{300};    // how long the end of a scenario waits for stray calls
  bool interactive = false;                 // the repl: no expectations on host calls, settings allowed
  HostBehaviour behaviour;                  // the host's behaviour at the start of each scenario
  bool keepData = false;                    // keep the data folder between scenarios
};

}  // namespace corvalin::devhost
