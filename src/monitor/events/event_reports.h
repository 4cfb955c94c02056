// The reports of friend and group events that an open session receives.
#pragma once

#include <optional>
#include <string>

#include "monitor/chat/host_event.h"
#include "os/local_date_time.h"

namespace corvalin::monitor {

// The framed report of a FRIEND_ADD, FRIEND_DEL, GROUP_ADD_ROBOT or GROUP_DEL_ROBOT event;
// nothing for any other type. `now` dates the group events.
std::optional<std::string> eventReportText(const HostEvent& event, const os::LocalDateTime& now);

}  // namespace corvalin::monitor
