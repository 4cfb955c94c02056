// The real plugin, loaded through its exports as a host loads it: 16 host threads forward
// 500 messages each into an open session, then the master queries the last number; and 8 host
// threads forward while the host refuses the first sends to the master's chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "monitor/forwarding_check.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/plugin_data_folder.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::monitor {
namespace {

using testing::HostCall;
using testing::privateSend;

constexpr int kThreads = 16;
constexpr int kForwardsPerThread = 500;
constexpr char kMasterId[] = "MASTER000111222333";
constexpr char kGroup[] = "GROUP000111222333444";

TEST(PluginForwardingTest, SixteenHostThreadsThroughTheExports) {
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  ASSERT_TRUE(testing::preparePluginDataFolder(kMasterId));

  std::string error;
  const auto plugin = testing::loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& exports = plugin->exports();

  EXPECT_EQ(exports.onFriendMsg(nullptr, kMasterId, "open", "监控", nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(host.calls(), (std::vector<HostCall>{privateSend(kMasterId, "开始", "open")}));
  host.reset();

  std::vector<std::string> ids;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kForwardsPerThread; ++i) ids.push_back("t" + std::to_string(t) + "m" + std::to_string(i));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string sender = "USER" + std::to_string(t);
      for (int i = 0; i < kForwardsPerThread; ++i) {
        const char* id = ids[static_cast<size_t>(t * kForwardsPerThread + i)].c_str();
        exports.onGroupMsg(nullptr, kGroup, sender.c_str(), id, id, nullptr, nullptr, nullptr);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A forward that met another one under way to the master's chat went behind it, to the
  // outbox's worker, which sends it at once.
  testing::waitUntil([&] { return host.calls().size() >= ids.size(); }, std::chrono::seconds(30));
  const std::string registry =
      os::systemFileSystem().read(testing::pluginDataFolder() + "回复ID.ini").value_or("<missing>");
  EXPECT_EQ(checkForwards(registry, host.calls(), privateSend(kMasterId, "", "open"), kGroup, ids), "");

  host.reset();
  exports.onFriendMsg(nullptr, kMasterId, "q", "查询8000", nullptr, nullptr, nullptr);
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[1], privateSend(kMasterId, std::string("群聊ID：") + kGroup, "q"));

  // Uninit ends the session silently, long before its lifetime.
  host.reset();
  exports.Uninit();
  EXPECT_FALSE(os::systemFileSystem().exists(testing::pluginDataFolder() + "config.ini"));
  EXPECT_TRUE(host.calls().empty());
  testing::removeTree(testing::pluginDataFolder());
}

using Duration = std::chrono::steady_clock::duration;

Duration percentile99(std::vector<Duration> times) {
  std::sort(times.begin(), times.end());
  return times[(times.size() * 99 + 99) / 100 - 1];
}

double microseconds(Duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// `messages` group messages from 8 host threads into the master's one-to-one session while the
// host refuses the sends to the master that `refuse` picks (asked once per send, in the order
// the host receives them). Returns how long each onGroupMsg took.
std::vector<Duration> forwardFromEightThreads(const loader::PluginExports& exports, int messages,
                                              const std::function<bool()>& refuse, const std::string& prefix) {
  constexpr int kHostThreads = 8;
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  exports.onFriendMsg(nullptr, kMasterId, "clear", "删除所有ID", nullptr, nullptr, nullptr);
  EXPECT_EQ(host.calls(), (std::vector<HostCall>{privateSend(kMasterId, "删除成功", "clear")}));
  std::mutex mutex;
  std::vector<HostCall> delivered;
  host.setResponder([&](const HostCall& call) {
    std::lock_guard lock(mutex);
    if (call.target == kMasterId && refuse()) return std::string(testing::kRateLimitAnswer);
    if (call.target == kMasterId) delivered.push_back(call);
    return std::string();
  });
  std::vector<std::string> ids;
  for (int m = 0; m < messages; ++m) ids.push_back(prefix + std::to_string(m));
  std::vector<Duration> took(ids.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kHostThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string sender = "USER" + std::to_string(t);
      for (size_t m = static_cast<size_t>(t); m < ids.size(); m += kHostThreads) {
        const auto start = std::chrono::steady_clock::now();
        exports.onGroupMsg(nullptr, kGroup, sender.c_str(), ids[m].c_str(), ids[m].c_str(), nullptr, nullptr, nullptr);
        took[m] = std::chrono::steady_clock::now() - start;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  testing::waitUntil(
      [&] {
        std::lock_guard lock(mutex);
        return delivered.size() >= ids.size();
      },
      std::chrono::seconds(90));
  std::lock_guard lock(mutex);
  std::vector<int> numbers;
  for (const HostCall& call : delivered) numbers.push_back(invitationNumber(call.text));
  std::vector<int> inOrder(ids.size());
  std::iota(inOrder.begin(), inOrder.end(), 1);
  EXPECT_EQ(numbers, inOrder) << prefix;
  const std::string registry =
      os::systemFileSystem().read(testing::pluginDataFolder() + "回复ID.ini").value_or("<missing>");
  // The master's 删除所有ID refreshed the session: forwards answer it.
  EXPECT_EQ(checkForwards(registry, delivered, privateSend(kMasterId, "", "clear"), kGroup, ids), "") << prefix;
  host.setResponder(nullptr);
  return took;
}

TEST(PluginForwardingTest, RefusedSendsToTheMasterForwardsArriveOnceEachInOrderAndNoCallbackWaits) {
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  ASSERT_TRUE(testing::preparePluginDataFolder(kMasterId));
  std::string error;
  const auto plugin = testing::loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& exports = plugin->exports();
  exports.onFriendMsg(nullptr, kMasterId, "open", "监控", nullptr, nullptr, nullptr);

  const std::vector<Duration> plain = forwardFromEightThreads(
      exports, 50, [] { return false; }, "a");
  int refusals = 5;
  const std::vector<Duration> limited = forwardFromEightThreads(
      exports, 50, [&] { return refusals-- > 0; }, "b");
  EXPECT_LE(refusals, 0);
  // 400 forwards, each send to the master refused with a chance of 30 %, resends included.
  std::mt19937 random(22);
  int refusedAtRandom = 0;
  forwardFromEightThreads(
      exports, 400,
      [&] {
        const bool refuse = std::bernoulli_distribution(0.3)(random);
        refusedAtRandom += refuse ? 1 : 0;
        return refuse;
      },
      "c");
  EXPECT_GT(refusedAtRandom, 60);
  std::printf("figure order_400_forwards_refusals %d\n", refusedAtRandom);
  std::printf("figure callback_p99_us without_rate_limit %.1f\n", microseconds(percentile99(plain)));
  std::printf("figure callback_p99_us first_5_refused %.1f\n", microseconds(percentile99(limited)));
  std::printf("figure callback_max_us without_rate_limit %.1f\n",
              microseconds(*std::max_element(plain.begin(), plain.end())));
  std::printf("figure callback_max_us first_5_refused %.1f\n",
              microseconds(*std::max_element(limited.begin(), limited.end())));
  // A callback that waited for a resend would take the resend wait, 100 ms, at least.
  EXPECT_LT(*std::max_element(limited.begin(), limited.end()), std::chrono::milliseconds(100));

  host.reset();
  exports.Uninit();
  EXPECT_TRUE(host.calls().empty());
  testing::removeTree(testing::pluginDataFolder());
}

}  // namespace
}  // namespace corvalin::monitor
