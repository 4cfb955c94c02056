// The exception barrier through the real library: a message so large that the plugin runs
// out of memory copying and forwarding it. Nothing unwinds into the host: the callback returns
// 0, the exception is written to the host's log, and the plugin goes on working.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/memory_limit.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";

constexpr size_t kHugeText = size_t{256} << 20;

TEST(ExceptionBarrier, RunningOutOfMemoryInACallbackReachesOnlyTheHostsLog) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve the address space that the limit would cap";
#endif
  ASSERT_TRUE(preparePluginDataFolder(kMaster));
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const auto& api = plugin->exports();
  api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr);  // forwards copy the text again
  FakeHost::instance().reset();

  int result = -1;
  {
    std::string huge(kHugeText, 'x');
    const MemoryLimit limit(size_t{32} << 20);
    ASSERT_TRUE(limit.applied());
    result = api.onGroupMsg(nullptr, "G1", "U1", "big", huge.c_str(), nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(result, 0);
  std::vector<std::string> logged;
  for (const HostCall& call : FakeHost::instance().callsOf(kWriteLog)) logged.push_back(call.text);
  EXPECT_EQ(logged, std::vector<std::string>{"「Corvalin」内部错误：std::bad_alloc"});

  // It goes on: the next message is forwarded.
  FakeHost::instance().reset();
  api.onGroupMsg(nullptr, "G1", "U1", "small", "hello", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().callsOf(kSendPrivate).size(), 1u);
  api.Uninit();
}

}  // namespace
}  // namespace corvalin::testing
