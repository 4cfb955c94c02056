#include "monitor/repeat_fixture.h"

#include "monitor/events/event_handler.h"

namespace corvalin::monitor {

int RepeatTest::event(const HostEvent& event) { return handleEvent(state.eventContext(), event); }

int RepeatTest::press(const std::string& group, const std::string& button, const std::string& eventId,
                      const std::string& interactionId, const std::string& who) {
  return event({kInteractionEvent, group, who, eventId, button, "{\"id\":\"" + interactionId + "\",\"type\":11}"});
}

void RepeatTest::advanceWhileResending() {
  EXPECT_TRUE(waitUntil(
      [&] {
        if (clock.waiting() > 0) clock.advance(state.timings.resendWait);
        return state.outbox.waiting() == 0;
      },
      std::chrono::seconds(20)));
}

std::vector<testing::HostCall> RepeatTest::settledCalls() {
  EXPECT_TRUE(waitUntil([&] { return state.outbox.waiting() == 0; }, std::chrono::seconds(20)));
  return takeCalls();
}

}  // namespace corvalin::monitor
