// The real plugin, loaded as a host loads it: Uninit ends every plugin thread, even while the
// outbox resends repetitions, so that unloading the library leaves nothing running its code.
#include <gtest/gtest.h>

#include <chrono>

#include "monitor/thread_count.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin {
namespace {

using namespace std::chrono_literals;

constexpr char kMaster[] = "MASTER000111222333";

bool waitForCalls(const testing::FakeHost& host, size_t count, std::chrono::milliseconds timeout) {
  return testing::waitUntil([&] { return host.calls().size() >= count; }, timeout);
}

TEST(RepeatUnload, UninitEndsRetryingSendersAndWorkersBeforeTheLibraryGoes) {
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  host.setResponder([](const testing::HostCall&) { return std::string(testing::kRateLimitAnswer); });
  ASSERT_TRUE(testing::preparePluginDataFolder(kMaster));

  const size_t baseline = testing::baselineThreadCount();
  std::string error;
  auto plugin = testing::loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& api = plugin->exports();

  // The session's countdown waiting out its lifetime, the cleanup's, and the outbox's worker
  // resending the two refused answers (开始, 请点击任意回调) with eight repetitions behind the second.
  api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr);
  api.onGroupMsg(nullptr, "G1", "U1", "m1", "无艾特复读", nullptr, nullptr, nullptr);
  ASSERT_EQ(api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev-1", "艾特", "{\"id\":\"cb-1\"}"), 1);
  api.onGroupMsg(nullptr, "G1", "U1", "m2", "无艾特复读刷屏 8", nullptr, nullptr, nullptr);
  const size_t before = host.calls().size();
  ASSERT_TRUE(waitForCalls(host, before + 4, 3s));  // resends of both refused answers
  EXPECT_EQ(testing::processThreadCount(), baseline + 3);
  const size_t logLinesBefore = host.callsOf(testing::kWriteLog).size();

  const auto start = std::chrono::steady_clock::now();
  api.Uninit();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(testing::processThreadCount(), baseline);
  const std::vector<testing::HostCall> logLines = host.callsOf(testing::kWriteLog);
  ASSERT_EQ(logLines.size(), logLinesBefore + 1);
  EXPECT_EQ(logLines.back(), testing::logLine("「Corvalin」未送达：插件停止，10条消息未发出"));
  const size_t callsAtUninit = host.calls().size();

  plugin.reset();  // unloads the library: no thread of it was left to call the host
  EXPECT_EQ(host.calls().size(), callsAtUninit);
  EXPECT_EQ(testing::processThreadCount(), baseline);
  EXPECT_FALSE(os::systemFileSystem().exists(testing::pluginDataFolder() + "config.ini"));
  EXPECT_FALSE(os::systemFileSystem().exists(testing::pluginDataFolder() + "复读.ini"));
  std::printf("figure uninit_ms %lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  testing::removeTree(testing::pluginDataFolder());
}

}  // namespace
}  // namespace corvalin
