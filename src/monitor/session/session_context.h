// What the monitoring session uses of the plugin: its data files, the outbox, the countdown
// of its lifetime (the SessionExpiryWorker), the reference its traffic answers, the lifetimes,
// and the host's log for what the countdown's action throws.
#pragma once

#include "datafiles/data_files.h"
#include "gateway/host_gateway.h"
#include "monitor/delivery/outbox.h"
#include "monitor/state/shared_text.h"
#include "monitor/state/timings.h"
#include "os/countdown.h"

namespace corvalin::monitor {

struct SessionContext {
  datafiles::DataFolder folder;
  Outbox& outbox;
  os::Countdown& expiry;
  SharedText& replyRef;  // `sessionReplyRef`
  const Timings& timings;
  const gateway::HostGateway& gateway;
};

}  // namespace corvalin::monitor
