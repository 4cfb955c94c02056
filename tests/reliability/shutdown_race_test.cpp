// A multi-threaded host that calls Uninit while its other threads are still inside the
// plugin's callbacks, then joins them and unloads: Uninit waits for the calls inside, refuses
// those that come after, and only then ends the workers, so no plugin thread outlives it and
// the unload finds nothing running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "monitor/thread_count.h"
#include "reliability/cycle_count.h"
#include "reliability/plugin_under_test.h"
#include "reliability/process_counters.h"
#include "support/fake_host.h"
#include "support/wait_until.h"

namespace corvalin::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kMaster[] = "MASTER000111222333";
#ifdef _WIN32
constexpr int kModerateCycles = 20;
#else
constexpr int kModerateCycles = 100;
#endif
constexpr int kHostThreads = 4;

// One host thread's loop: the master's 监控, a repetition of three, a group message.
void hostLoop(const loader::PluginExports& api, int thread, const std::atomic<bool>& running,
              std::atomic<int>& inside) {
  for (int i = 0; running; ++i) {
    const std::string id = "t" + std::to_string(thread) + "-" + std::to_string(i);
    ++inside;
    switch (i % 3) {
      case 0:
        api.onFriendMsg(nullptr, kMaster, id.c_str(), "监控", nullptr, nullptr, nullptr);
        break;
      case 1:
        api.onGroupMsg(nullptr, "G1", "U1", id.c_str(), "复读x 3", nullptr, nullptr, nullptr);
        break;
      default:
        api.onGroupMsg(nullptr, "G2", "U2", id.c_str(), "hello", nullptr, nullptr, nullptr);
    }
    --inside;
  }
}

struct CycleResult {
  ::testing::AssertionResult ok = ::testing::AssertionSuccess();
  bool raced = false;  // a callback was inside when Uninit was called
};

CycleResult runCycle(size_t threadsBefore) {
  FakeHost::instance().reset();
  // Every send is refused, so senders and resends are running; each host function takes a
  // little while, so the host threads spend most of their time inside the plugin.
  FakeHost::instance().setResponder([](const HostCall& call) {
    std::this_thread::sleep_for(200us);
    return call.operation == kAnswerInteraction ? std::string() : std::string(kRateLimitAnswer);
  });
  CycleResult result;
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  if (!plugin) {
    result.ok = ::testing::AssertionFailure() << error;
    return result;
  }
  const loader::PluginExports& api = plugin->exports();
  std::atomic<bool> running{true};
  std::atomic<int> inside{0};
  std::vector<std::thread> host;
  for (int t = 0; t < kHostThreads; ++t)
    host.emplace_back(hostLoop, std::cref(api), t, std::cref(running), std::ref(inside));
  // The first sends of the chats, refused, and resends: the rest wait in their chats' lanes.
  waitUntil([] { return FakeHost::instance().calls().size() >= 4; }, 10s);

  running = false;
  result.raced = inside > 0;
  const auto before = std::chrono::steady_clock::now();
  api.Uninit();
  const auto took = std::chrono::steady_clock::now() - before;
  const size_t callsAtUninit = FakeHost::instance().calls().size();
  for (auto& thread : host) thread.join();
  if (processThreadCount() != threadsBefore)
    result.ok = ::testing::AssertionFailure()
                << processThreadCount() << " threads after Uninit, " << threadsBefore << " before";
  else if (FakeHost::instance().calls().size() != callsAtUninit)
    result.ok = ::testing::AssertionFailure() << "host calls after Uninit returned";
  else if (took > 2s)
    result.ok = ::testing::AssertionFailure() << "Uninit took " << std::chrono::duration<double>(took).count() << " s";
  plugin.reset();
  if (result.ok && libraryLoaded(loader::PluginLibrary::fileName()))
    result.ok = ::testing::AssertionFailure() << "the library stayed loaded";
  return result;
}

TEST(ShutdownRace, UninitWhileHostThreadsAreInsideCallbacks) {
  const int cycles = roundsFromEnvironment("CORVALIN_SHUTDOWN_CYCLES", kModerateCycles);
  ASSERT_TRUE(preparePluginDataFolder(kMaster));
  std::thread([] {}).join();  // a sanitizer may add its own thread at the first start
  const size_t threads = processThreadCount();
  int raced = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const CycleResult result = runCycle(threads);
    ASSERT_TRUE(result.ok) << "cycle " << cycle;
    raced += result.raced;
  }
  std::printf("figure shutdown_race_cycles %d, Uninit while a callback was inside: %d\n", cycles, raced);
  EXPECT_GT(raced, 0) << "no cycle raced: the test did not test the race";
}

}  // namespace
}  // namespace corvalin::testing
