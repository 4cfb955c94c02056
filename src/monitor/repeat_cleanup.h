// `RepeatCleanupWorker`: forgets the registered callback id some time after its registration
// by deleting 复读.ini. At most one runs; it lives in `cleanupWorker`.
#pragma once

#include "monitor/plugin_state.h"

namespace corvalin::monitor {

// Ends the running cleanup worker, then starts one that deletes 复读.ini after
// `timings.callbackLifetime`.
void restartRepeatCleanup(PluginState& state);

}  // namespace corvalin::monitor
