// The event handler: reports friend and group events into an open session, registers the
// callback id of 无艾特复读 from the master's "艾特" button, and opens or closes a session
// from the master's "测试" button.
#pragma once

#include "monitor/chat/host_event.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/session_context.h"
#include "monitor/state/shared_text.h"
#include "os/platform.h"

namespace corvalin::monitor {

// What the event handler uses: the session it reports into and toggles, the repeat commands'
// callback registration (with the gateway that answers interactions), who the master is, and
// the clock that dates the reports.
struct EventContext {
  SessionContext session;
  RepeatContext repeat;
  const SharedText& masterId;
  os::Clock& clock;
};

// 1 when the event registered a callback id, otherwise 0.
int handleEvent(const EventContext& events, const HostEvent& event);

}  // namespace corvalin::monitor
