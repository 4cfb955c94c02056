#include "monitor/repeat/repeat_send_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "support/manual_clock.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;

// A host whose first `limited` answers are the rate limit; it notes the clock at each send.
struct LimitingHost {
  testing::ManualClock& clock;
  int limited;
  std::vector<std::chrono::milliseconds> sends;  // read after the worker is joined
  std::atomic<int> sent{0};

  SendOnce send() {
    return [this] {
      sends.push_back(clock.monotonicNow());
      ++sent;
      return static_cast<int>(sends.size()) <= limited ? std::string("limited") : std::string("ok");
    };
  }
};

const RateLimitTest kLimited = [](const std::string& response) { return response == "limited"; };

TEST(RepeatSendWorker, SendsOnceMoreThanTheHostRateLimitsSpacedByTheWait) {
  for (int k : {0, 1, 4}) {
    testing::ManualClock clock;
    LimitingHost host{clock, k, {}, {}};
    auto worker = os::CancellableWorker::start(
        clock, [&](os::StopToken& token) { sendRepetition(host.send(), kLimited, 30ms, token); });
    ASSERT_TRUE(worker);
    for (int wait = 1; wait <= k; ++wait) {
      ASSERT_TRUE(clock.awaitWaitsBegun(static_cast<size_t>(wait)));
      clock.advance(30ms);
    }
    worker->join();
    ASSERT_EQ(host.sends.size(), static_cast<size_t>(k + 1)) << "k=" << k;
    for (size_t i = 1; i < host.sends.size(); ++i) EXPECT_EQ(host.sends[i] - host.sends[i - 1], 30ms);
  }
}

TEST(RepeatSendWorker, EndingItStopsTheResendsAtTheNextWait) {
  testing::ManualClock clock;
  LimitingHost host{clock, 1 << 30, {}, {}};
  auto worker = os::CancellableWorker::start(
      clock, [&](os::StopToken& token) { sendRepetition(host.send(), kLimited, 1h, token); });
  ASSERT_TRUE(worker);
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  worker->stop();
  EXPECT_EQ(host.sends.size(), 1u);
}

}  // namespace
}  // namespace corvalin::monitor
