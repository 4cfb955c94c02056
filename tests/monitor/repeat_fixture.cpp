#include "monitor/repeat_fixture.h"

#include <thread>

#include "monitor/events/event_handler.h"

namespace corvalin::monitor {

// Long enough that no callback id is forgotten during a test unless the test shortens it.
RepeatTest::RepeatTest() { state.timings.callbackLifetime = std::chrono::minutes(5); }

RepeatTest::~RepeatTest() { state.repeatSenders.stop(); }

int RepeatTest::event(const HostEvent& event) { return handleEvent(state, event); }

int RepeatTest::press(const std::string& group, const std::string& button, const std::string& eventId,
                      const std::string& interactionId, const std::string& who) {
  return event({kInteractionEvent, group, who, eventId, button, "{\"id\":\"" + interactionId + "\",\"type\":11}"});
}

std::vector<testing::HostCall> RepeatTest::settledCalls(std::chrono::milliseconds quiet) {
  size_t seen = host.calls().size();
  for (;;) {
    std::this_thread::sleep_for(quiet);
    const size_t now = host.calls().size();
    if (now == seen) return takeCalls();
    seen = now;
  }
}

}  // namespace corvalin::monitor
