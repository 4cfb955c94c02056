// The monitor's test state for the repeat commands: their repetitions are sent by the outbox's
// worker, and these helpers wait for it.
#pragma once

#include <chrono>
#include <string>

#include "monitor/chat/host_event.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {

using testing::kRateLimitAnswer;

class RepeatTest : public MonitorTest {
 protected:
  // An event from the host; returns the handler's result.
  int event(const HostEvent& event);
  // The master's press of `button` in `group` (a one-to-one chat when it is the master's id).
  int press(const std::string& group, const std::string& button, const std::string& eventId,
            const std::string& interactionId, const std::string& who = kMaster);

  // The calls received by the time every repetition has been sent for good (none is held).
  std::vector<testing::HostCall> settledCalls();
  // Moves the clock on by the resend wait whenever the worker waits, until nothing is held.
  void advanceWhileResending();
};

}  // namespace corvalin::monitor
