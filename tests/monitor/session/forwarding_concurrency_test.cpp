// Forwards from many host threads at once: no number handed out twice, no entry lost.
#include <gtest/gtest.h>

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

  EXPECT_EQ(checkForwards(fileBytes(datafiles::kRegistryFile), takeCalls(), testing::privateSend(kMaster, "", "open"),
                          kGroup, ids),
            "");
}

}  // namespace
}  // namespace corvalin::monitor
