// The forward benchmark for the Win32 build, run under Wine on Corvalin.dll, where Google
// Benchmark is not available: the same scenario, timed in batches with the steady clock,
// the median batch taken. The batches with 1,000 muted groups and those with none take
// turns, so that both meet the same machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <vector>

#include "forward_scenario.h"

namespace {

using corvalin::bench::ForwardScenario;
using Clock = std::chrono::steady_clock;

constexpr int kBatches = 21;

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

}  // namespace

int main() {
  std::string error;
  auto scenario = ForwardScenario::start(&error);
  if (!scenario) {
    std::fprintf(stderr, "forward_timing: %s\n", error.c_str());
    return 1;
  }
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
  scenario.reset();
  corvalin::bench::printForwardFigures(forward, first);
  corvalin::bench::printMutedFigures(median(noneMuted), median(muted));
  return 0;
}
