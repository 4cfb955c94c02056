// The event handler: reports friend and group events into an open session, registers the
// callback id of 无艾特复读 from the master's "艾特" button, and opens or closes a session
// from the master's "测试" button.
#pragma once

#include "monitor/chat/host_event.h"
#include "monitor/state/plugin_state.h"

namespace corvalin::monitor {

// 1 when the event registered a callback id, otherwise 0.
int handleEvent(PluginState& state, const HostEvent& event);

}  // namespace corvalin::monitor
