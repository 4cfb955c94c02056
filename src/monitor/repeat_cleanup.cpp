#include "monitor/repeat_cleanup.h"

namespace corvalin::monitor {

void restartRepeatCleanup(PluginState& state) {
  state.cleanupWorker.replace([&state](os::StopToken& token) {
    if (token.waitFor(state.timings.callbackLifetime)) state.dataFolder().remove(datafiles::kRepeatFile);
  });
}

}  // namespace corvalin::monitor
