// The monitor's test state with the repeat senders: they are stopped before the state goes.
#pragma once

#include <chrono>
#include <string>

#include "monitor/chat/host_event.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {

using testing::kRateLimitAnswer;

class RepeatTest : public MonitorTest {
 protected:
  RepeatTest();
  ~RepeatTest() override;

  // An event from the host; returns the handler's result.
  int event(const HostEvent& event);
  // The master's press of `button` in `group` (a one-to-one chat when it is the master's id).
  int press(const std::string& group, const std::string& button, const std::string& eventId,
            const std::string& interactionId, const std::string& who = kMaster);

  // The calls received by the time every repetition has been sent for good.
  std::vector<testing::HostCall> settledCalls();
  // Moves the clock on by the resend wait whenever a sender waits, until none is left.
  void advanceWhileResending();
};

}  // namespace corvalin::monitor
