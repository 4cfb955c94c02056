// The real plugin, loaded as a host loads it: Uninit with 500 forwards waiting in the outbox,
// while the host is slow to answer sends, returns within a second, writes the one line that
// counts them, and leaves no thread that could send after it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "monitor/thread_count.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin {
namespace {

using namespace std::chrono_literals;

constexpr char kMaster[] = "MASTER000111222333";
constexpr int kWaiting = 500;

TEST(OutboxUnload, UninitDropsFiveHundredWaitingSendsCountsThemAndEndsTheWorker) {
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  ASSERT_TRUE(testing::preparePluginDataFolder(kMaster));
  const size_t baseline = testing::baselineThreadCount();
  std::string error;
  auto plugin = testing::loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& api = plugin->exports();
  api.onFriendMsg(nullptr, kMaster, "open", "监控", nullptr, nullptr, nullptr);
  ASSERT_EQ(host.calls(), std::vector<testing::HostCall>{testing::privateSend(kMaster, "开始", "open")});

  // From now on every send takes the host 300 ms and is refused; its log is quick.
  host.setResponder([](const testing::HostCall& call) {
    if (call.operation == testing::kWriteLog) return std::string();
    std::this_thread::sleep_for(300ms);
    return std::string(testing::kRateLimitAnswer);
  });
  for (int i = 0; i < kWaiting; ++i) {
    const std::string id = "m" + std::to_string(i);
    api.onGroupMsg(nullptr, "GROUP000111222333444", "USER1", id.c_str(), "排队的消息", nullptr, nullptr, nullptr);
  }
  // The outbox's worker resends the first while the others wait behind it.
  const auto resent = [&] { return host.callsOf(testing::kSendPrivate).size() >= 3; };
  ASSERT_TRUE(testing::waitUntil(resent, 10s));
  EXPECT_EQ(testing::processThreadCount(), baseline + 2);  // the session's worker and the outbox's

  const auto start = std::chrono::steady_clock::now();
  api.Uninit();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(testing::processThreadCount(), baseline);
  const std::vector<testing::HostCall> lines = host.callsOf(testing::kWriteLog);
  EXPECT_EQ(lines, std::vector<testing::HostCall>{testing::logLine("「Corvalin」未送达：插件停止，500条消息未发出")});
  const size_t callsAtUninit = host.calls().size();

  plugin.reset();  // unloads the library: no thread of it was left to call the host
  EXPECT_EQ(host.calls().size(), callsAtUninit);
  EXPECT_EQ(testing::processThreadCount(), baseline);
  std::printf("figure outbox_uninit_ms %lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  testing::removeTree(testing::pluginDataFolder());
}

}  // namespace
}  // namespace corvalin
