// Forwards from many host threads at once: no number handed out twice, no entry lost; and
// while the host refuses sends to the master's chat, every forward still reaches it once, in
// the order of the numbers.
#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <thread>

#include "datafiles/data_files.h"
#include "monitor/forwarding_check.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {
namespace {

constexpr int kThreads = 16;
constexpr int kForwardsPerThread = 500;
constexpr char kGroup[] = "GROUP000111222333444";

class ForwardingConcurrencyTest : public MonitorTest {};

TEST_F(ForwardingConcurrencyTest, SixteenThreadsGetNumbersOneToEightThousandEachOnce) {
  bindMaster();
  privateMessage(kMaster, "open", "监控");
  takeCalls();
  std::vector<std::string> ids;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kForwardsPerThread; ++i) ids.push_back("t" + std::to_string(t) + "m" + std::to_string(i));

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &ids] {
      for (int i = 0; i < kForwardsPerThread; ++i) {
        const std::string& id = ids[static_cast<size_t>(t * kForwardsPerThread + i)];
        handleGroupMessage(state, kGroup, "USER" + std::to_string(t), id, id);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A forward that met another one under way to the session's chat went behind it, to the
  // outbox's worker, which sends it at once.
  EXPECT_TRUE(waitUntil([&] { return state.outbox.waiting() == 0; }, std::chrono::seconds(20)));

  EXPECT_EQ(checkForwards(fileBytes(datafiles::kRegistryFile), takeCalls(), testing::privateSend(kMaster, "", "open"),
                          kGroup, ids),
            "");
}

TEST_F(ForwardingConcurrencyTest, WithTheFirstSendsRefusedEightThreadsForwardsArriveOnceEachInOrder) {
  constexpr int kHostThreads = 8;
  constexpr int kMessages = 50;
  constexpr int kRefused = 5;
  bindMaster();
  privateMessage(kMaster, "open", "监控");
  takeCalls();
  std::mutex mutex;
  int refusals = kRefused;
  std::vector<testing::HostCall> delivered;
  host.setResponder([&](const testing::HostCall& call) {
    std::lock_guard lock(mutex);
    if (call.target == kMaster && refusals > 0) {
      --refusals;
      return std::string(testing::kRateLimitAnswer);
    }
    delivered.push_back(call);
    return std::string();
  });

  std::vector<std::string> ids;
  for (int m = 0; m < kMessages; ++m) ids.push_back("m" + std::to_string(m));
  std::vector<std::thread> threads;
  for (int t = 0; t < kHostThreads; ++t) {
    threads.emplace_back([this, t, &ids] {
      for (size_t m = static_cast<size_t>(t); m < ids.size(); m += kHostThreads)
        handleGroupMessage(state, kGroup, "USER" + std::to_string(t), ids[m], ids[m]);
    });
  }
  // The host threads return without the clock moving: none waits for a resend.
  for (std::thread& thread : threads) thread.join();
  const auto allDelivered = [&] {
    std::lock_guard lock(mutex);
    return delivered.size() == static_cast<size_t>(kMessages);
  };
  EXPECT_TRUE(waitUntil(
      [&] {
        if (clock.waiting() > 0) clock.advance(state.timings.resendWait);
        return allDelivered();
      },
      std::chrono::seconds(60)));

  std::lock_guard lock(mutex);
  std::vector<int> numbers;
  for (const testing::HostCall& call : delivered) numbers.push_back(invitationNumber(call.text));
  std::vector<int> inOrder(kMessages);
  std::iota(inOrder.begin(), inOrder.end(), 1);
  EXPECT_EQ(numbers, inOrder);
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(checkForwards(fileBytes(datafiles::kRegistryFile), delivered, testing::privateSend(kMaster, "", "open"),
                          kGroup, ids),
            "");
}

}  // namespace
}  // namespace corvalin::monitor
