// The real plugin, loaded through its exports as a host loads it: 16 host threads forward
// 500 messages each into an open session, then the master queries the last number.
#include <gtest/gtest.h>

#include <thread>

#include "loader/plugin_library.h"
#include "monitor/forwarding_check.h"
#include "os/platform.h"
#include "support/fake_host.h"
#include "support/plugin_data_folder.h"
#include "support/temp_folder.h"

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
  const auto plugin = loader::PluginLibrary::load(
      testing::executableFolder() + os::kPathSeparator + loader::PluginLibrary::fileName(), &error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& exports = plugin->exports();
  char name[256] = {};
  char description[256] = {};
  ASSERT_EQ(exports.Init(name, description, host.tableText().c_str()), 1);
  exports.Enable();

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

}  // namespace
}  // namespace corvalin::monitor
