#include "monitor/repeat/repeat_send_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/fake_host.h"
#include "support/manual_clock.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;

// One repetition on its own worker, against a host whose first `limited` answers are the
// rate limit, with an outbox over a host without operations (its lines go nowhere).
class Repetition {
 public:
  Repetition(int limited, std::chrono::milliseconds wait, std::chrono::milliseconds window) : limited_(limited) {
    timings_.resendWait = wait;
    timings_.retryWindow = window;
    outbox.holdElsewhere(1);  // as the repeat command does
    worker_ = os::CancellableWorker::start(clock, [this](os::StopToken& token) {
      const OutboundMessage message{ChatKind::kGroup, "G", "复读", "m1"};
      sendRepetition([this] { return answer(); }, message, timings_, clock, token, outbox);
    });
    EXPECT_TRUE(worker_);
  }
  ~Repetition() { end(); }

  // Ends the repetition as the plugin's stop does, and joins it.
  void end() { worker_->stop(); }

  // Advances the clock by the wait each time the repetition waits, `waits` times, then joins it.
  void resendAndJoin(int waits) {
    for (int wait = 1; wait <= waits; ++wait) {
      EXPECT_TRUE(clock.awaitWaitsBegun(static_cast<size_t>(wait)));
      EXPECT_EQ(outbox.waiting(), 1u);  // refused: held until delivered
      clock.advance(timings_.resendWait);
    }
    worker_->join();
  }

  testing::ManualClock clock;
  gateway::HostGateway gateway;
  os::Platform platform{os::systemFileSystem(), clock, os::systemRandom()};
  Outbox outbox{gateway, platform, timings_};
  std::vector<std::chrono::milliseconds> sends;  // read after the worker is joined

 private:
  std::string answer() {
    sends.push_back(clock.monotonicNow());
    return static_cast<int>(sends.size()) <= limited_ ? std::string(testing::kRateLimitAnswer) : std::string("{}");
  }

  int limited_;
  Timings timings_;
  std::unique_ptr<os::CancellableWorker> worker_;
};

TEST(RepeatSendWorker, SendsOnceMoreThanTheHostRateLimitsSpacedByTheWait) {
  for (int k : {0, 1, 4}) {
    SCOPED_TRACE(k);
    Repetition repetition(k, 30ms, 290s);
    repetition.resendAndJoin(k);
    ASSERT_EQ(repetition.sends.size(), static_cast<size_t>(k + 1));
    for (size_t i = 1; i < repetition.sends.size(); ++i) EXPECT_EQ(repetition.sends[i] - repetition.sends[i - 1], 30ms);
    EXPECT_EQ(repetition.outbox.waiting(), 0u);
  }
}

TEST(RepeatSendWorker, GivesUpWhenTheRetryWindowEndsBeforeItIsDelivered) {
  Repetition repetition(1 << 30, 100ms, 500ms);
  // Sends at 0, 100, … 400 ms; at 500 ms the window has ended and nothing more is sent.
  repetition.resendAndJoin(5);
  EXPECT_EQ(repetition.sends.size(), 5u);
  EXPECT_EQ(repetition.sends.back(), 400ms);
  EXPECT_EQ(repetition.outbox.waiting(), 0u);
}

TEST(RepeatSendWorker, EndedWhileWaitingItSendsNoMoreAndStaysCountedAsWaiting) {
  Repetition repetition(1 << 30, 1h, 290s);
  ASSERT_TRUE(repetition.clock.awaitWaitsBegun(1));
  repetition.end();
  EXPECT_EQ(repetition.sends.size(), 1u);
  EXPECT_EQ(repetition.outbox.waiting(), 1u);
}

}  // namespace
}  // namespace corvalin::monitor
