#include "forward_pairs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvalin::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRegistrySize = 10;
constexpr int kAppendRounds = 21;
constexpr int kBatchesPerRound = 10;
constexpr int kThreadRounds = 11;
// Forwards per round on either side, split evenly between the threads.
constexpr int kForwardsPerThreadRound = kManyHostThreads * 40;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Waits until the host has received `forwards` sends since `before`: a forward counts once
// it has reached the host, also when the outbox sent it on its own thread. A figure of
// forwards that did not all arrive would say nothing.
void awaitSends(long before, long forwards) {
  if (ForwardScenario::awaitSends(before + forwards, std::chrono::seconds(60))) return;
  std::fprintf(stderr, "forward pairs: the host received %ld of %ld forwards\n", ForwardScenario::sends() - before,
               forwards);
  std::exit(1);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Microseconds per call of `step` over kBatchesPerRound batches of kForwardsPerReset, each
// after `reset` and one untimed call (which reads the changed file).
double batchMicroseconds(const std::function<void()>& reset, const std::function<void()>& step) {
  Clock::duration timed{};
  for (int batch = 0; batch < kBatchesPerRound; ++batch) {
    reset();
    step();
    const auto start = Clock::now();
    for (int i = 1; i < kForwardsPerReset; ++i) step();
    timed += Clock::now() - start;
  }
  return seconds(timed) * 1e6 / (kBatchesPerRound * (kForwardsPerReset - 1));
}

// Forwards a second with `threads` host threads, each forwarding its share; timed from the
// moment all of them stand ready until the host has received the last forward.
double forwardsPerSecond(ForwardScenario& scenario, int threads) {
  scenario.resetRegistry(kRegistrySize);
  scenario.forwardOnce();
  const long sendsBefore = ForwardScenario::sends();
  std::mutex mutex;
  std::condition_variable changed;
  int ready = 0;
  bool go = false;
  std::vector<std::thread> hostThreads;
  for (int t = 0; t < threads; ++t) {
    hostThreads.emplace_back([&] {
      {
        std::unique_lock lock(mutex);
        ++ready;
        changed.notify_all();
        changed.wait(lock, [&] { return go; });
      }
      for (int i = 0; i < kForwardsPerThreadRound / threads; ++i) scenario.forwardOnce();
    });
  }
  Clock::time_point start;
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return ready == threads; });
    start = Clock::now();
    go = true;
  }
  changed.notify_all();
  awaitSends(sendsBefore, kForwardsPerThreadRound);
  const double perSecond = kForwardsPerThreadRound / seconds(Clock::now() - start);
  for (std::thread& thread : hostThreads) thread.join();
  return perSecond;
}

PairedFigures pairedRounds(int rounds, const std::function<double()>& first, const std::function<double()>& second) {
  std::vector<double> firstSides, secondSides, ratios;
  for (int round = 0; round < rounds; ++round) {
    double a, b;
    if (round % 2 == 0) {
      a = first();
      b = second();
    } else {
      b = second();
      a = first();
    }
    firstSides.push_back(a);
    secondSides.push_back(b);
    ratios.push_back(a / b);
  }
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  return {median(firstSides), median(secondSides), median(ratios), *lowest, *highest, rounds};
}

}  // namespace

ForwardPairs measureForwardPairs(ForwardScenario& scenario) {
  ForwardPairs pairs;
  pairs.forwardToAppend = pairedRounds(
      kAppendRounds,
      [&] {
        const long sendsBefore = ForwardScenario::sends();
        const double us =
            batchMicroseconds([&] { scenario.resetRegistry(kRegistrySize); }, [&] { scenario.forwardOnce(); });
        awaitSends(sendsBefore, kBatchesPerRound * kForwardsPerReset);
        return us;
      },
      [&] {
        return batchMicroseconds([&] { scenario.resetAppendPeer(kRegistrySize); }, [&] { scenario.appendOnce(); });
      });
  pairs.manyThreadsToOne = pairedRounds(
      kThreadRounds, [&] { return forwardsPerSecond(scenario, kManyHostThreads); },
      [&] { return forwardsPerSecond(scenario, 1); });
  return pairs;
}

void printForwardPairs(const ForwardPairs& pairs) {
  const auto print = [](const char* what, const std::string& first, const std::string& second,
                        const PairedFigures& figures) {
    std::printf("figure %s %s %.2f\n", what, first.c_str(), figures.first);
    std::printf("figure %s %s %.2f\n", what, second.c_str(), figures.second);
    std::printf("ratio %s %s/%s=%.2f (rounds %d: %.2f..%.2f)\n", what, first.c_str(), second.c_str(), figures.ratio,
                figures.rounds, figures.lowestRatio, figures.highestRatio);
  };
  print("time_us", "forward", "append", pairs.forwardToAppend);
  print("forwards_per_second", "threads_" + std::to_string(kManyHostThreads), "threads_1", pairs.manyThreadsToOne);
}

}  // namespace corvalin::bench
