// The real plugin against a host that fails: a table without any operation, host functions
// that answer null, an enormous text, or only after 2 s. The plugin keeps answering what it
// can, never crashes, and never waits longer than the host function itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "gateway/host_abi.h"
#include "monitor/thread_count.h"
#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kMaster[] = "MASTER000111222333";
#ifdef _WIN32
// The system's script control needs about 20 s per megabyte of JSON under Wine, and a
// sender cannot be ended inside it: four 1 MiB answers held Uninit for 87 s.
constexpr size_t kEnormousBytes = 128 << 10;
#else
constexpr size_t kEnormousBytes = 8 << 20;
#endif

using Word = gateway::HostWord;

// Host functions that answer a null pointer, counting their calls.
std::atomic<int> nullCalls{0};
Word CORVALIN_HOST_CALL nullAnswer1(Word) { return ++nullCalls, 0; }
Word CORVALIN_HOST_CALL nullAnswer2(Word, Word) { return ++nullCalls, 0; }
Word CORVALIN_HOST_CALL nullAnswer4(Word, Word, Word, Word) { return ++nullCalls, 0; }

template <typename Fn>
std::string member(const char* name, Fn fn) {
  return "\"" + std::string(name) + "\":" + std::to_string(reinterpret_cast<Word>(fn));
}

class HostFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    preparePluginDataFolder(kMaster);
  }
  void TearDown() override {
    if (plugin_) plugin_->exports().Uninit();
    plugin_.reset();
    FakeHost::instance().reset();
  }
  const loader::PluginExports& load(const std::string& table = {}) {
    std::string error;
    plugin_ = loadEnabledPlugin(&error, table);
    EXPECT_TRUE(plugin_) << error;
    return plugin_->exports();
  }
  // One of each kind of message and event, every one answered 0 (or 1 for a registration).
  void driveEveryPath(const loader::PluginExports& api) {
    EXPECT_EQ(api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onGroupMsg(nullptr, "G1", "U1", "m1", "hello", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onFriendMsg(nullptr, "U2", "m2", "#设置主人", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onFriendMsg(nullptr, kMaster, "m3", "查询1", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onFriendMsg(nullptr, kMaster, "m4", "回复1  hi", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onGroupMsg(nullptr, "G1", "U1", "m5", "无艾特复读", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "艾特", "{\"id\":\"cb\"}"), 1);
    EXPECT_EQ(api.onGroupMsg(nullptr, "G1", "U1", "m6", "无艾特复读x 2", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onFriendMsg(nullptr, "U3", "m7", "复读y 2", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(api.onEventMsg(nullptr, "GROUP_ADD_ROBOT", "G2", "U4", "e2", nullptr, "{}"), 0);
    EXPECT_EQ(api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev2", "测试", "{\"id\":\"r\"}"), 0);
  }

  std::unique_ptr<loader::PluginLibrary> plugin_;
};

TEST_F(HostFaults, ATableWithoutAnyOperationCallsNothingAndKeepsTheFilesRight) {
  const loader::PluginExports& api = load("{}");
  driveEveryPath(api);
  // Uninit has waited for the outbox's worker, which had the repetitions to try.
  api.Uninit();
  EXPECT_TRUE(FakeHost::instance().calls().empty());
  // The state changes happened all the same: a session, a registered entry, a pending code.
  EXPECT_TRUE(os::systemFileSystem().read(pluginDataFolder() + "回复ID.ini").value_or("").find("1=G1:m1:2") !=
              std::string::npos);
  EXPECT_TRUE(os::systemFileSystem().read(pluginDataFolder() + "主人.ini").value_or("").find("验证码=") !=
              std::string::npos);
}

TEST_F(HostFaults, ATableThatDoesNotParseIsReportedAndEverythingStillRuns) {
  std::string error;
  auto plugin =
      loader::PluginLibrary::load(executableFolder() + os::kPathSeparator + loader::PluginLibrary::fileName(), &error);
  ASSERT_TRUE(plugin) << error;
  char name[256], description[256];
  EXPECT_EQ(plugin->exports().Init(name, description, "{\"发送单聊消息\":1,"), 0);
  plugin->exports().Enable();
  driveEveryPath(plugin->exports());
  plugin->exports().Uninit();
  EXPECT_TRUE(FakeHost::instance().calls().empty());
}

TEST_F(HostFaults, NullAnswersAreEmptyTextsAndEndTheSenders) {
  const std::string table = "{" + member(kWriteLog, &nullAnswer1) + "," + member(kSendGroup, &nullAnswer4) + "," +
                            member(kSendPrivate, &nullAnswer4) + "," + member(kAnswerInteraction, &nullAnswer2) + "}";
  nullCalls = 0;
  const loader::PluginExports& api = load(table);
  driveEveryPath(api);
  // Every answer and report once, 4 repetitions sent once each (a null answer is no rate
  // limit), nothing more: 开始, forward, log line, prompt, 3 of 查询, 2 of 回复, 请点击任意回调,
  // the interaction answer, 4 repetitions, the report, the 测试 answer and 结束.
  constexpr int kExpected = 18;
  waitUntil([] { return nullCalls >= kExpected; }, 5s);
  // Uninit waits for every worker: whatever they would still send is sent by then.
  plugin_->exports().Uninit();
  EXPECT_EQ(nullCalls, kExpected);
}

TEST_F(HostFaults, AnEnormousAnswerIsReadAndDropped) {
  const std::string enormous = "{\"message\":\"" + std::string(kEnormousBytes, 'x') + "\"}";
  FakeHost::instance().setResponder([&](const HostCall&) { return enormous; });
  const loader::PluginExports& api = load();
  driveEveryPath(api);
  // A 1 MiB message is forwarded whole into a session opened anew (测试 closed the first).
  EXPECT_EQ(api.onFriendMsg(nullptr, kMaster, "m8", "监控", nullptr, nullptr, nullptr), 0);
  const std::string big(1 << 20, 'y');
  EXPECT_EQ(api.onGroupMsg(nullptr, "G1", "U1", "m9", big.c_str(), nullptr, nullptr, nullptr), 0);
  bool forwarded = false;
  for (const HostCall& call : FakeHost::instance().calls()) forwarded |= call.text.find(big) != std::string::npos;
  EXPECT_TRUE(forwarded);
  // The worker reads the enormous answers to the repetitions (no rate limit): Uninit has
  // nothing to wait for.
  waitUntil([] { return FakeHost::instance().callsOf(kSendGroup).size() >= 5; });
  const auto start = Clock::now();
  api.Uninit();
  EXPECT_LT(Clock::now() - start, 30s);
}

TEST_F(HostFaults, ASlowHostDelaysOnlyItsOwnCallsAndUninit) {
  constexpr auto kDelay = 2s;
  FakeHost::instance().setResponder([&](const HostCall& call) {
    std::this_thread::sleep_for(kDelay);
    return std::string(call.text == "slow" ? kRateLimitAnswer : "");
  });
  const loader::PluginExports& api = load();
  // A reply waits for the one host call it makes.
  auto start = Clock::now();
  EXPECT_EQ(api.onFriendMsg(nullptr, "U1", "m1", "#设置主人", nullptr, nullptr, nullptr), 0);
  auto took = Clock::now() - start;
  EXPECT_GE(took, 2 * kDelay);  // the log line, then the prompt
  EXPECT_LT(took, 2 * kDelay + 1s);
  // A repeat command returns at once; Uninit waits for the worker's call in progress, then
  // writes the line that counts the four repetitions (one more call of the slow host).
  const size_t baseline = baselineThreadCount();
  const size_t before = FakeHost::instance().callsOf(kSendPrivate).size();
  start = Clock::now();
  EXPECT_EQ(api.onFriendMsg(nullptr, "U1", "m2", "复读slow 4", nullptr, nullptr, nullptr), 0);
  EXPECT_LT(Clock::now() - start, 500ms);
  ASSERT_TRUE(waitUntil([&] { return FakeHost::instance().callsOf(kSendPrivate).size() != before; }, 10s));
  start = Clock::now();
  api.Uninit();
  took = Clock::now() - start;
  EXPECT_LT(took, 2 * kDelay + 1s);
  // No thread of the plugin is left that could send.
  EXPECT_EQ(processThreadCount(), baseline);
  EXPECT_EQ(FakeHost::instance().callsOf(kWriteLog).back(), logLine("「Corvalin」未送达：插件停止，4条消息未发出"));
  std::printf("figure slow_host_uninit_ms %lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

}  // namespace
}  // namespace corvalin::testing
