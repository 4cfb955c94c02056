#include "monitor/plugin_state.h"

#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/monitoring_session.h"

namespace corvalin::monitor {

PluginState::PluginState()
    : sessionExpiry(platform,
                    [this](const std::function<bool()>& superseded) { expireSession(sessionContext(), superseded); }),
      repeatCleanup(platform,
                    [this](const std::function<bool()>& superseded) { forgetCallback(repeatContext(), superseded); }) {}

bool PluginState::stopWorkers() {
  sessionExpiry.requestStop();
  repeatCleanup.requestStop();
  outbox.requestStop();
  const bool session = sessionExpiry.stop();
  const bool cleanup = repeatCleanup.stop();
  return outbox.stop() && session && cleanup;
}

bool PluginState::workersGone() const { return sessionExpiry.gone() && repeatCleanup.gone() && outbox.workerGone(); }

bool PluginState::onWorkerThread() const {
  return sessionExpiry.onWorkerThread() || repeatCleanup.onWorkerThread() || outbox.onWorkerThread();
}

void PluginState::reopenWorkers() {
  sessionExpiry.reopen();
  repeatCleanup.reopen();
  outbox.reopen();
}

SessionContext PluginState::sessionContext() {
  return {dataFolder(), outbox, sessionExpiry, sessionReplyRef, timings, gateway};
}

ForwardContext PluginState::forwardContext() { return {sessionContext(), muteList, replyRegistry}; }

RegistryContext PluginState::registryContext() { return {dataFolder(), replyRegistry, lastReplyEntry, outbox}; }

MuteContext PluginState::muteContext() { return {dataFolder(), muteList, replyRegistry, outbox}; }

RepeatContext PluginState::repeatContext() { return {dataFolder(), outbox, repeatCleanup, timings, masterId, gateway}; }

BindingContext PluginState::bindingContext() {
  return {dataFolder(), masterId, gateway, platform, outbox, sessionContext()};
}

StatusContext PluginState::statusContext() {
  return {pluginName, pluginVersion, sessionContext(), replyRegistry, muteList};
}

EventContext PluginState::eventContext() { return {sessionContext(), repeatContext(), masterId, clock()}; }

}  // namespace corvalin::monitor
