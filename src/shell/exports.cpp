// The ten functions the host calls. Each passes the door of the exports (closed by Uninit),
// copies the host's texts, hands them to the monitor with the one state, and returns what the
// handler returns; nothing it throws reaches the host.
#include "monitor/chat/host_text.h"
#include "monitor/events/event_handler.h"
#include "monitor/message_handler.h"
#include "monitor/state/internal_error.h"
#include "os/platform.h"
#include "os/thread.h"
#include "shell/lifecycle.h"
#include "shell/plugin_abi.h"
#include "shell/plugin_identity.h"
#include "shell/plugin_module.h"
#include "shell/settings_window.h"

#ifdef _WIN32
#define CORVALIN_EXPORT extern "C"
#else
#define CORVALIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using corvalin::abi::HostText;
using corvalin::monitor::HostTextCopy;
using corvalin::monitor::PluginState;
using corvalin::shell::PluginModule;
using corvalin::shell::pluginModule;

namespace {

// Runs an export's work inside the door and behind the exception barrier: `fallback` when
// the door is closed or the work threw.
template <typename Result, typename Work>
Result guarded(Result fallback, Work&& work) noexcept {
  PluginModule& module = pluginModule();
  const corvalin::shell::ExportGate::Pass pass(module.gate);
  if (!pass) return fallback;
  module.quiet = false;
  // A stop line waits for the calls inside, so that what they still send is counted in it.
  const corvalin::monitor::Outbox::Caller caller(module.state.outbox);
  return corvalin::monitor::withErrorBarrier(module.state.gateway, fallback, [&] { return work(module.state); });
}

// Marks the thread that is inside Init or Uninit while it lives.
class LifecycleTurn {
 public:
  LifecycleTurn(PluginModule& module, uint64_t thread) : module_(module) { module_.lifecycleThread = thread; }
  ~LifecycleTurn() { module_.lifecycleThread = 0; }
  LifecycleTurn(const LifecycleTurn&) = delete;
  LifecycleTurn& operator=(const LifecycleTurn&) = delete;

 private:
  PluginModule& module_;
};

template <typename Work>
void guarded(Work&& work) noexcept {
  guarded(0, [&](PluginState& state) {
    work(state);
    return 0;
  });
}

}  // namespace

// Init called from inside Init or Uninit on the same thread (from a host function the plugin
// called meanwhile) does nothing: it would wait for itself. Nor does Init from a worker's
// host call while an Uninit is under way: that Uninit may be waiting for this very worker.
CORVALIN_EXPORT int CORVALIN_CALL Init(char* nameBuffer, char* descriptionBuffer, HostText table) {
  PluginModule& module = pluginModule();
  const uint64_t thread = corvalin::os::currentThreadId();
  if (module.lifecycleThread.load() == thread) return 0;
  if (module.uninitUnderWay.load() && module.state.onWorkerThread()) return 0;
  {
    corvalin::os::MutexLock lock(module.lifecycle);
    const LifecycleTurn turn(module, thread);
    module.state.reopenWorkers();
    module.gate.open();
  }
  return guarded(0, [&](PluginState& state) {
    return corvalin::shell::initPlugin(state, nameBuffer, descriptionBuffer, HostTextCopy(table),
                                       state.platform.files().executableFolder());
  });
}

// Called from inside a host function (on a callback's thread or a worker's) it returns: it
// cannot wait for the call it is in, which ends after that host function returns. While
// another Uninit is under way (maybe waiting for the very worker that calls this one) it
// returns at once: that one ends the plugin.
CORVALIN_EXPORT void CORVALIN_CALL Uninit() {
  PluginModule& module = pluginModule();
  if (module.uninitUnderWay.exchange(true)) return;
  struct Done {
    PluginModule& module;
    ~Done() { module.uninitUnderWay = false; }
  } done{module};
  const uint64_t thread = corvalin::os::currentThreadId();
  corvalin::os::MutexLock lock(module.lifecycle);
  const LifecycleTurn turn(module, thread);
  module.gate.closeAndDrain();
  bool ended = false;
  corvalin::monitor::withErrorBarrier(module.state.gateway,
                                      [&] { ended = corvalin::shell::uninitPlugin(module.state); });
  // Workers that an exception may have left running, or that called Uninit themselves and end
  // after it, keep the module from being freed.
  if (ended) module.quiet = true;
}

CORVALIN_EXPORT void CORVALIN_CALL Setting() {
  guarded([](PluginState& state) { corvalin::shell::showSettingsWindow(state.dataFolder()); });
}

CORVALIN_EXPORT void CORVALIN_CALL Enable() {
  guarded([](PluginState& state) { corvalin::shell::enablePlugin(state); });
}

CORVALIN_EXPORT void CORVALIN_CALL Disable() {}

CORVALIN_EXPORT HostText CORVALIN_CALL GetPluginVersion() {
  return guarded<HostText>(corvalin::shell::kVersionText,
                           [](PluginState& state) { return corvalin::shell::pluginVersion(state); });
}

CORVALIN_EXPORT int CORVALIN_CALL onGroupMsg(HostText, HostText group, HostText sender, HostText messageId,
                                             HostText text, HostText, HostText, HostText) {
  return guarded(0, [&](PluginState& state) {
    return corvalin::monitor::handleGroupMessage(state, HostTextCopy(group), HostTextCopy(sender),
                                                 HostTextCopy(messageId), HostTextCopy(text));
  });
}

CORVALIN_EXPORT int CORVALIN_CALL onFriendMsg(HostText, HostText sender, HostText messageId, HostText text, HostText,
                                              HostText, HostText) {
  return guarded(0, [&](PluginState& state) {
    return corvalin::monitor::handlePrivateMessage(state, HostTextCopy(sender), HostTextCopy(messageId),
                                                   HostTextCopy(text));
  });
}

CORVALIN_EXPORT int CORVALIN_CALL onEventMsg(HostText, HostText type, HostText group, HostText operatorId,
                                             HostText eventId, HostText buttonData, HostText eventJson) {
  return guarded(0, [&](PluginState& state) {
    return corvalin::monitor::handleEvent(
        state.eventContext(), {HostTextCopy(type), HostTextCopy(group), HostTextCopy(operatorId), HostTextCopy(eventId),
                               HostTextCopy(buttonData), HostTextCopy(eventJson)});
  });
}

CORVALIN_EXPORT int CORVALIN_CALL onGuildMsg(HostText, HostText, HostText, HostText, HostText, HostText, HostText,
                                             HostText, HostText, HostText) {
  return 0;
}
