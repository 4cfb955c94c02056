// The ten functions the host calls. Each copies the host's texts, hands them to the
// monitor with the one global state, and returns what the handler returns.
#include "monitor/chat/host_text.h"
#include "monitor/commands/message_handler.h"
#include "monitor/events/event_handler.h"
#include "monitor/state/plugin_state.h"
#include "os/platform.h"
#include "shell/lifecycle.h"
#include "shell/plugin_abi.h"
#include "shell/settings_window.h"

#ifdef _WIN32
#define CORVALIN_EXPORT extern "C"
#else
#define CORVALIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using corvalin::abi::HostText;
using corvalin::monitor::HostTextCopy;

namespace {

// Created when the module loads, destroyed when it unloads. The teardown never joins a
// thread: that would deadlock in the loader's detach path; Uninit has ended them.
corvalin::monitor::PluginState& state() {
  static corvalin::monitor::PluginState instance;
  return instance;
}

// Forces creation at load, before the host can call any export.
[[maybe_unused]] const bool kStateCreatedAtLoad = (state(), true);

}  // namespace

CORVALIN_EXPORT int CORVALIN_CALL Init(char* nameBuffer, char* descriptionBuffer, HostText table) {
  return corvalin::shell::initPlugin(state(), nameBuffer, descriptionBuffer, HostTextCopy(table),
                                     state().platform.files().executableFolder());
}

CORVALIN_EXPORT void CORVALIN_CALL Uninit() { corvalin::shell::uninitPlugin(state()); }

CORVALIN_EXPORT void CORVALIN_CALL Setting() { corvalin::shell::showSettingsWindow(state().dataFolder()); }

CORVALIN_EXPORT void CORVALIN_CALL Enable() { corvalin::shell::enablePlugin(state()); }

CORVALIN_EXPORT void CORVALIN_CALL Disable() {}

CORVALIN_EXPORT HostText CORVALIN_CALL GetPluginVersion() { return corvalin::shell::pluginVersion(state()); }

CORVALIN_EXPORT int CORVALIN_CALL onGroupMsg(HostText, HostText group, HostText sender, HostText messageId,
                                             HostText text, HostText, HostText, HostText) {
  return corvalin::monitor::handleGroupMessage(state(), HostTextCopy(group), HostTextCopy(sender),
                                               HostTextCopy(messageId), HostTextCopy(text));
}

CORVALIN_EXPORT int CORVALIN_CALL onFriendMsg(HostText, HostText sender, HostText messageId, HostText text, HostText,
                                              HostText, HostText) {
  return corvalin::monitor::handlePrivateMessage(state(), HostTextCopy(sender), HostTextCopy(messageId),
                                                 HostTextCopy(text));
}

CORVALIN_EXPORT int CORVALIN_CALL onEventMsg(HostText, HostText type, HostText group, HostText operatorId,
                                             HostText eventId, HostText buttonData, HostText eventJson) {
  return corvalin::monitor::handleEvent(
      state(), {HostTextCopy(type), HostTextCopy(group), HostTextCopy(operatorId), HostTextCopy(eventId),
                HostTextCopy(buttonData), HostTextCopy(eventJson)});
}

CORVALIN_EXPORT int CORVALIN_CALL onGuildMsg(HostText, HostText, HostText, HostText, HostText, HostText, HostText,
                                             HostText, HostText, HostText) {
  return 0;
}
