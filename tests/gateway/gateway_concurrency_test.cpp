#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gateway/gateway_table.h"
#include "gateway/host_gateway.h"
#include "gateway/recording_host.h"

namespace corvalin::gateway {
namespace {

using testing::callLog;
using testing::decimal;
using testing::RecordedCall;
using testing::recordedResult;
using testing::recorderAddress;
using testing::tableText;
constexpr ArgumentKind T = ArgumentKind::kText;
constexpr ResultKind kText = ResultKind::kText;

// Several threads share one gateway, as the host's threads and the plugin's workers do:
// every call must reach the host exactly once with its own arguments and give its own result.
TEST(GatewayConcurrency, EightThreadsLoseNoCallAndMixNoArguments) {
  HostGateway gateway;
  ASSERT_TRUE(
      gateway.loadTable(tableText({{"发送群消息", decimal(recorderAddress<6, kText, T, T, T, T>())},
                                   {"发送单聊markdown", decimal(recorderAddress<16, kText, T, T, T, T, T, T>())},
                                   {"是否登录", decimal(recorderAddress<2, ResultKind::kBoolean>())}})));
  // The checks below count the whole log, so calls recorded earlier must be dropped before the
  // threads start.
  callLog().take();

  constexpr int kThreads = 8;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::atomic<bool> start{false};
  std::vector<int> rounds(kThreads, 0);
  // Each worker writes only its own element, which needs no lock for a vector of int.
  std::vector<int> wrongResults(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is copied because the loop changes it; everything else is captured by reference
    // and outlives the threads, which are joined in this scope.
    threads.emplace_back([&, t] {
      while (!start.load()) std::this_thread::yield();
      const std::string thread = std::string("线程").append(std::to_string(t));
      // The loop ends only when the deadline has passed and 50 rounds are done, so a slow machine
      // still gives 50 rounds per thread.
      for (int round = 0; std::chrono::steady_clock::now() < deadline || round < 50; ++round) {
        const std::string number = std::to_string(round);
        if (gateway.sendGroupMessage(thread, number, {}, "引用") != recordedResult(6)) ++wrongResults[t];
        if (gateway.sendPrivateMarkdown(thread, {}, {}, {"轮", number}) != recordedResult(16)) ++wrongResults[t];
        if (!gateway.isLoggedIn()) ++wrongResults[t];
        rounds[t] = round + 1;
      }
    });
  }
  start = true;
  // After the joins the counters can be read without atomics.
  for (std::thread& thread : threads) thread.join();

  // Every (thread, round) seen once per operation, in each thread's order.
  std::map<std::string, std::vector<std::string>> sent, marked;
  int loggedIn = 0;
  for (const RecordedCall& call : callLog().take()) {
    if (call.function == 6) {
      ASSERT_EQ(call.arguments.size(), 4u);
      EXPECT_EQ(call.arguments[2], "");
      EXPECT_EQ(call.arguments[3], "引用");
      sent[call.arguments[0]].push_back(call.arguments[1]);
    } else if (call.function == 16) {
      ASSERT_EQ(call.arguments.size(), 6u);
      // Argument 3 is the JSON text made from the key and value, so it carries the round: round 12
      // arrives as [{"key":"轮","value":"12"}].
      marked[call.arguments[0]].push_back(call.arguments[3]);
    } else {
      EXPECT_EQ(call.function, 2u);
      ++loggedIn;
    }
  }
  int total = 0;
  for (int t = 0; t < kThreads; ++t) {
    const std::string thread = std::string("线程").append(std::to_string(t));
    std::vector<std::string> expectedSent, expectedMarked;
    for (int round = 0; round < rounds[t]; ++round) {
      expectedSent.push_back(std::to_string(round));
      expectedMarked.push_back(std::string(R"([{"key":"轮","value":")").append(std::to_string(round)).append("\"}]"));
    }
    // Comparing whole vectors catches lost, doubled and reordered calls alike; a thread with no
    // calls at all compares as an empty vector.
    EXPECT_EQ(sent[thread], expectedSent) << thread;
    EXPECT_EQ(marked[thread], expectedMarked) << thread;
    EXPECT_EQ(wrongResults[t], 0) << thread;
    total += rounds[t];
  }
  EXPECT_EQ(loggedIn, total);
}

// Loads while four threads send, as a host that calls Init again while the plugin resends: each
// call uses the table it started with, so it reaches one of the tables' functions (or none,
// after a table that did not parse) and nothing else; no table is freed under a call.
TEST(GatewayConcurrency, CallsWhileTablesAreLoadedUseOneWholeTableEach) {
  HostGateway gateway;
  const std::string first = tableText({{"发送群消息", decimal(recorderAddress<6, kText, T, T, T, T>())}});
  const std::string second = tableText({{"发送群消息", decimal(recorderAddress<7, kText, T, T, T, T>())},
                                        {"输出日志", decimal(recorderAddress<1, kText, T>())}});
  ASSERT_TRUE(gateway.loadTable(first));
  callLog().take();
  constexpr int kThreads = 4;
  constexpr int kLoads = 20000;
  std::atomic<bool> loading{true};
  std::vector<std::map<std::string, int>> results(kThreads);
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      do {
        ++results[t][gateway.sendGroupMessage("群", "内容", {}, "引用")];
      } while (loading.load());
    });
  }
  for (int load = 0; load < kLoads; ++load) {
    const bool parsed = gateway.loadTable(load % 3 == 0 ? first : load % 3 == 1 ? second : "{\"发送群消息\":");
    EXPECT_EQ(parsed, load % 3 != 2);
  }
  loading = false;
  for (std::thread& sender : senders) sender.join();

  std::map<std::string, int> seen;
  for (const auto& perThread : results)
    for (const auto& [result, count] : perThread) seen[result] += count;
  int reached = 0;
  for (const RecordedCall& call : callLog().take()) {
    EXPECT_TRUE(call.function == 6 || call.function == 7) << call.function;
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"群", "内容", "", "引用"}));
    ++reached;
  }
  for (const auto& [result, count] : seen) {
    EXPECT_TRUE(result == recordedResult(6) || result == recordedResult(7) || result.empty()) << result;
  }
  EXPECT_EQ(reached, seen[recordedResult(6)] + seen[recordedResult(7)]);
  EXPECT_GT(reached, 0);
}

}  // namespace
}  // namespace corvalin::gateway
