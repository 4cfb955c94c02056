// The forward benchmark for the Win32 build, run under Wine on Corvalin.dll, where Google
// Benchmark is not available: the same scenario, timed in batches with the steady clock,
// the median batch taken. The batches with 1,000 muted groups and those with none take
// turns, so that both meet the same machine. Then the forward against its floor and 32 host
// threads against 1, as the native benchmark measures them.
//
// With --one-forward it makes a few forwards, then exactly one between two markers that a
// relay trace shows (lstrlenA of kMarkBegin and of kMarkEnd), and stops: what Wine does for
// one forward can then be counted in the trace (bench/wine-round-trips).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <vector>

#include "forward_pairs.h"
#include "forward_scenario.h"

namespace {

using corvalin::bench::ForwardScenario;
using Clock = std::chrono::steady_clock;

constexpr int kBatches = 21;
constexpr char kMarkBegin[] = "one forward begins";
constexpr char kMarkEnd[] = "one forward ends";

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Microseconds per forward over the rest of a batch, once its first forward has read the
// changed files.
double restOfBatch(ForwardScenario& scenario) {
  const auto start = Clock::now();
  for (int i = 1; i < corvalin::bench::kForwardsPerReset; ++i) scenario.forwardOnce();
  return microseconds(Clock::now() - start) / (corvalin::bench::kForwardsPerReset - 1);
}

// One forward between the markers, after enough of them that nothing is done for the first
// time any more.
int traceOneForward(ForwardScenario& scenario) {
  scenario.resetRegistry(corvalin::bench::kMutedRegistrySize);
  for (int i = 0; i < 10; ++i) scenario.forwardOnce();
  const long before = ForwardScenario::sends();
  lstrlenA(kMarkBegin);
  scenario.forwardOnce();
  lstrlenA(kMarkEnd);
  return ForwardScenario::sends() == before + 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto scenario = ForwardScenario::start(&error);
  if (!scenario) {
    std::fprintf(stderr, "forward_timing: %s\n", error.c_str());
    return 1;
  }
  if (argc > 1 && std::string(argv[1]) == "--one-forward") return traceOneForward(*scenario);
  // One untimed round first, so that the first size measured pays no start-up costs.
  scenario->resetRegistry(corvalin::bench::kRegistrySizes[0]);
  for (int i = 0; i < corvalin::bench::kForwardsPerReset; ++i) scenario->forwardOnce();
  std::map<int, double> forward;
  std::map<int, double> first;
  for (const int size : corvalin::bench::kRegistrySizes) {
    std::vector<double> perForward;
    std::vector<double> firstForward;
    for (int batch = 0; batch < kBatches; ++batch) {
      scenario->resetRegistry(size);
      const auto changed = Clock::now();
      scenario->forwardOnce();
      firstForward.push_back(microseconds(Clock::now() - changed));
      perForward.push_back(restOfBatch(*scenario));
    }
    forward[size] = median(perForward);
    first[size] = median(firstForward);
    std::printf("registry %d: forward %.2f us, first forward after a change %.2f us\n", size, forward[size],
                first[size]);
  }
  std::vector<double> noneMuted;
  std::vector<double> muted;
  for (int batch = 0; batch < kBatches; ++batch) {
    for (const int count : {0, corvalin::bench::kMutedGroups}) {
      scenario->resetRegistry(corvalin::bench::kMutedRegistrySize);
      scenario->setMutedGroups(count);
      scenario->forwardOnce();
      (count == 0 ? noneMuted : muted).push_back(restOfBatch(*scenario));
    }
  }
  scenario->setMutedGroups(0);
  const long expected = (static_cast<long>(std::size(corvalin::bench::kRegistrySizes)) + 2) * kBatches *
                        corvalin::bench::kForwardsPerReset;
  if (ForwardScenario::sends() < expected) {
    std::fprintf(stderr, "forward_timing: the host received %ld of %ld forwards\n", ForwardScenario::sends(), expected);
    return 1;
  }
  const corvalin::bench::ForwardPairs pairs = corvalin::bench::measureForwardPairs(*scenario);
  scenario.reset();
  corvalin::bench::printForwardFigures(forward, first);
  corvalin::bench::printMutedFigures(median(noneMuted), median(muted));
  corvalin::bench::printForwardPairs(pairs);
  return 0;
}
