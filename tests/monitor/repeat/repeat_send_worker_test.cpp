#include "monitor/repeat/repeat_send_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A host whose first `limited` answers are the rate limit.
struct LimitingHost {
  int limited;
  std::vector<Clock::time_point> sends;  // read after the worker is joined
  std::atomic<int> sent{0};

  SendOnce send() {
    return [this] {
      sends.push_back(Clock::now());
      ++sent;
      return static_cast<int>(sends.size()) <= limited ? std::string("limited") : std::string("ok");
    };
  }
};

const RateLimitTest kLimited = [](const std::string& response) { return response == "limited"; };

TEST(RepeatSendWorker, SendsOnceMoreThanTheHostRateLimitsSpacedByTheWait) {
  for (int k : {0, 1, 4}) {
    LimitingHost host{k, {}, {}};
    auto worker =
        os::CancellableWorker::start([&](os::StopToken& token) { sendRepetition(host.send(), kLimited, 30ms, token); });
    while (worker->running()) std::this_thread::sleep_for(1ms);
    worker->stop();
    ASSERT_EQ(host.sends.size(), static_cast<size_t>(k + 1)) << "k=" << k;
    for (size_t i = 1; i < host.sends.size(); ++i) {
      const auto gap = host.sends[i] - host.sends[i - 1];
      EXPECT_GE(gap, 30ms);
      EXPECT_LT(gap, 300ms);
    }
  }
}

TEST(RepeatSendWorker, EndingItStopsTheResendsAtTheNextWait) {
  LimitingHost host{1 << 30, {}, {}};
  auto worker =
      os::CancellableWorker::start([&](os::StopToken& token) { sendRepetition(host.send(), kLimited, 1h, token); });
  while (host.sent == 0) std::this_thread::sleep_for(1ms);
  const auto start = Clock::now();
  worker->stop();
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(host.sends.size(), 1u);
}

}  // namespace
}  // namespace corvalin::monitor
