// The real plugin loaded and unloaded again and again as a host does, with its workers
// running and its outbox resending at every Uninit: no crash, and no thread, handle or heap
// left behind by a cycle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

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
constexpr int kModerateCycles = 50;
// What the statically linked runtime itself keeps per load of a DLL under Wine: a DLL of five
// lines with one static object, built with the same flags, leaves 2 handles and 19 KB each
// time; threads started inside the DLL and the script control add more per cycle.
constexpr long long kRuntimeHandlesPerCycle = 3;
constexpr long long kHeapBytesPerCycle = 128 * 1024;
#else
constexpr int kModerateCycles = 200;
constexpr long long kRuntimeHandlesPerCycle = 0;
// A cycle holds tens of kilobytes (the library image, the script engines, the host's
// calls): keeping even a small part of it would show here.
constexpr long long kHeapBytesPerCycle = 1024;
#endif
// The calls one cycle waits for: the sends that are not held behind a refused one (开始,
// 请点击任意回调, the interaction's answer, the worker's first repetition of 复读); the rest
// wait in their chats' lanes for resends, and Uninit drops them.
constexpr size_t kCallsPerCycle = 4;

struct Counts {
  size_t threads, handles, heap;
};

Counts countNow() { return {processThreadCount(), processHandleCount(), processHeapBytes()}; }

bool waitForCalls(size_t count, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return FakeHost::instance().calls().size() >= count; }, timeout);
}

// The messages of one cycle: they leave the session's and the cleanup's countdowns waiting and
// the outbox's worker resending. False when a step went wrong.
::testing::AssertionResult exerciseWorkers(const loader::PluginExports& api, size_t threadsBefore) {
  api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr);
  api.onGroupMsg(nullptr, "G1", "U1", "m1", "无艾特复读", nullptr, nullptr, nullptr);
  if (api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "艾特", "{\"id\":\"cb\"}") != 1)
    return ::testing::AssertionFailure() << "the callback id was not registered";
  api.onGroupMsg(nullptr, "G1", "U2", "m2", "hello", nullptr, nullptr, nullptr);
  api.onGroupMsg(nullptr, "G1", "U1", "m3", "无艾特复读刷屏 3", nullptr, nullptr, nullptr);
  api.onFriendMsg(nullptr, "U3", "m4", "复读hi 2", nullptr, nullptr, nullptr);
  api.onEventMsg(nullptr, "FRIEND_ADD", "U9", "U9", "e2", nullptr, "{}");
  api.onFriendMsg(nullptr, kMaster, "m5", "查询1", nullptr, nullptr, nullptr);
  if (!waitForCalls(kCallsPerCycle, 5s))
    return ::testing::AssertionFailure() << FakeHost::instance().calls().size() << " calls of " << kCallsPerCycle;
  if (!waitUntil([&] { return processThreadCount() >= threadsBefore + 3; }, 2s))
    return ::testing::AssertionFailure() << "the workers were not all running";
  return ::testing::AssertionSuccess();
}

// One cycle: load, Init, Enable, messages that leave the workers running, Uninit, unload. False
// when a step went wrong.
::testing::AssertionResult runCycle(size_t threadsBefore) {
  FakeHost::instance().reset();
  FakeHost::instance().setResponder([](const HostCall& call) {
    return call.operation == kAnswerInteraction ? std::string() : std::string(kRateLimitAnswer);
  });
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  if (!plugin) return ::testing::AssertionFailure() << error;
  const loader::PluginExports& api = plugin->exports();
  const ::testing::AssertionResult exercised = exerciseWorkers(api, threadsBefore);
  // Uninit comes first even after a failed step: unloading code that threads still run
  // would only add a crash to the failure.
  api.Uninit();
  if (!exercised) return exercised;
  if (processThreadCount() != threadsBefore)
    return ::testing::AssertionFailure() << processThreadCount() << " threads after Uninit, " << threadsBefore
                                         << " before";
  plugin.reset();
  if (libraryLoaded(loader::PluginLibrary::fileName()))
    return ::testing::AssertionFailure() << "the library stayed loaded";
  if (processThreadCount() != threadsBefore)
    return ::testing::AssertionFailure() << processThreadCount() << " threads after unloading";
  return ::testing::AssertionSuccess();
}

TEST(UnloadCycles, NothingIsLeftBehindByACycle) {
  const int cycles = roundsFromEnvironment("CORVALIN_UNLOAD_CYCLES", kModerateCycles);
  preparePluginDataFolder(kMaster);
  std::thread([] {}).join();  // a sanitizer may add its own thread at the first start
  const size_t threads = processThreadCount();

  // The first cycles may set up what a process keeps once (the runtime's, the sanitizer's).
  const int warmUp = cycles / 10 + 1;
  Counts settled{};
  const auto start = std::chrono::steady_clock::now();
  for (int cycle = 0; cycle < cycles; ++cycle) {
    ASSERT_TRUE(runCycle(threads)) << "cycle " << cycle;
    if (cycle + 1 == warmUp) settled = countNow();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Counts end = countNow();
  // Each cycle ended with the thread count of before and the library unloaded: no plugin code
  // is left to run.
  EXPECT_EQ(end.threads, threads);
  const int measured = cycles - warmUp;
  EXPECT_LE(static_cast<long long>(end.handles),
            static_cast<long long>(settled.handles) + kRuntimeHandlesPerCycle * measured);
  const long long heapGrowth = static_cast<long long>(end.heap) - static_cast<long long>(settled.heap);
  EXPECT_LT(heapGrowth, kHeapBytesPerCycle * measured + 64 * 1024)
      << "heap grew from " << settled.heap << " to " << end.heap;
  std::printf(
      "figure unload_cycles %d\nfigure unload_ms_per_cycle %.2f\nfigure threads_after %zu (baseline %zu)\n"
      "figure handles %zu -> %zu\nfigure heap_bytes %zu -> %zu (growth %lld over %d cycles)\n",
      cycles, 1000.0 * seconds / cycles, end.threads, threads, settled.handles, end.handles, settled.heap, end.heap,
      heapGrowth, measured);
}

}  // namespace
}  // namespace corvalin::testing
