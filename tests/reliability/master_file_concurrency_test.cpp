// 主人.ini under concurrent writers, through the real library: its accesses are serialised
// within the process, as the profile functions serialise theirs, so two writers never lose a
// key of each other's and a reader never sees the file between two writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "datafiles/data_files.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";

std::string masterFile() {
  return os::systemFileSystem().read(pluginDataFolder() + datafiles::kMasterFile).value_or("<missing>");
}

bool holds(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

// The code of the host's last log line, or the empty text.
std::string loggedCode() {
  const auto lines = FakeHost::instance().callsOf(kWriteLog);
  const std::string prefix = "「Corvalin」验证码：";
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->text.starts_with(prefix)) return it->text.substr(prefix.size());
  return {};
}

TEST(MasterFileConcurrency, TwoUsersAskingForACodeAtOnceLoseNoKey) {
  constexpr int kRuns = 20;
  int lost = 0;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_TRUE(preparePluginDataFolder(kMaster));
    ASSERT_TRUE(testing::appendOutside(pluginDataFolder() + datafiles::kMasterFile, "[设置]\r\n触发模式=主人触发\r\n"));
    FakeHost::instance().reset();
    std::string error;
    auto plugin = loadEnabledPlugin(&error);
    ASSERT_TRUE(plugin) << error;
    const auto& api = plugin->exports();
    std::atomic<bool> go{false};
    auto ask = [&](const char* user) {
      while (!go) std::this_thread::yield();
      api.onFriendMsg(nullptr, user, "m", "#设置主人", nullptr, nullptr, nullptr);
    };
    std::thread a(ask, "USER_A"), b(ask, "USER_B");
    go = true;
    a.join();
    b.join();
    api.Uninit();
    const std::string bytes = masterFile();
    lost += !holds(bytes, std::string("主人=") + kMaster) || !holds(bytes, "触发模式=主人触发");
  }
  std::printf("figure master_file_runs %d, runs that lost a key: %d\n", kRuns, lost);
  EXPECT_EQ(lost, 0);
}

TEST(MasterFileConcurrency, TheTriggerModeHoldsWhileAnotherUserRewritesTheFile) {
  ASSERT_TRUE(preparePluginDataFolder(kMaster));
  ASSERT_TRUE(testing::appendOutside(pluginDataFolder() + datafiles::kMasterFile, "[设置]\r\n触发模式=主人触发\r\n"));
  FakeHost::instance().reset();
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const auto& api = plugin->exports();
  // Another user binds again and again: each binding rewrites 主人.ini (the master, then the
  // spent code), each new code twice more (the code and its time).
  std::atomic<bool> done{false};
  std::atomic<int> bindings{0};
  std::thread rebinder([&] {
    while (!done) {
      api.onFriendMsg(nullptr, "REBINDER", "r", "#设置主人", nullptr, nullptr, nullptr);
      const std::string code = loggedCode();
      api.onFriendMsg(nullptr, "REBINDER", "r", ("#设置主人" + code).c_str(), nullptr, nullptr, nullptr);
      ++bindings;
    }
  });
  // Nobody but the master may repeat, and this user never is the master. The attempts go on
  // until enough rewrites have happened beside them, however the threads are scheduled.
  constexpr int kMinAttempts = 5000;
  constexpr int kMinBindings = 20;
  int attempts = 0;
  while (attempts < kMinAttempts || bindings < kMinBindings) {
    api.onGroupMsg(nullptr, "G1", "STRANGER", "s", "复读x 1", nullptr, nullptr, nullptr);
    ++attempts;
  }
  done = true;
  rebinder.join();
  api.Uninit();
  size_t repeated = 0;
  for (const HostCall& call : FakeHost::instance().callsOf(kSendGroup)) repeated += call.text == "x";
  std::printf("figure trigger_mode_attempts %d, bindings meanwhile %d, repetitions that ran %zu\n", attempts,
              bindings.load(), repeated);
  EXPECT_EQ(repeated, 0u);
}

}  // namespace
}  // namespace corvalin::testing
