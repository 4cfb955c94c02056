#include "monitor/state/plugin_state.h"

#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/monitoring_session.h"

namespace corvalin::monitor {

PluginState::PluginState()
    : sessionExpiry(platform, [this](const std::function<bool()>& superseded) { expireSession(*this, superseded); }),
      repeatCleanup(platform, [this](const std::function<bool()>& superseded) { forgetCallback(*this, superseded); }) {}

bool PluginState::stopWorkers() {
  sessionExpiry.requestStop();
  repeatCleanup.requestStop();
  outbox.requestStop();
  const bool session = sessionExpiry.stop();
  const bool cleanup = repeatCleanup.stop();
  return outbox.stop() && session && cleanup;
}

void PluginState::reopenWorkers() {
  sessionExpiry.reopen();
  repeatCleanup.reopen();
  outbox.reopen();
}

}  // namespace corvalin::monitor
