// One forward (export entry to host send, with its registry entry) at registry sizes from
// 10 to 100,000, through the plugin library as a host loads it. The peer is the smallest
// registry: the cost of a forward should not grow with the registry. And the same forward
// with 1,000 other groups muted, against none: the mute check should cost next to nothing.
// Then, in rounds that take turns, the forward against its floor (the bare append of the same
// registry line) and forwards a second on 32 host threads against 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "forward_pairs.h"
#include "forward_scenario.h"

namespace {

using corvalin::bench::ForwardScenario;

ForwardScenario* scenario = nullptr;

// Forwards, keeping the registry within kForwardsPerReset entries of `size`.
void forwardAtRegistrySize(benchmark::State& state, int size) {
  scenario->resetRegistry(size);
  scenario->forwardOnce();  // the plugin reads the changed file once; measured below
  int sinceReset = 1;
  const long sendsBefore = ForwardScenario::sends();
  for (auto _ : state) {
    if (sinceReset == corvalin::bench::kForwardsPerReset) {
      state.PauseTiming();
      scenario->resetRegistry(size);
      scenario->forwardOnce();
      sinceReset = 1;
      state.ResumeTiming();
    }
    scenario->forwardOnce();
    ++sinceReset;
  }
  if (ForwardScenario::sends() - sendsBefore < static_cast<long>(state.iterations())) state.SkipWithError("lost sends");
}

void BM_Forward(benchmark::State& state) { forwardAtRegistrySize(state, static_cast<int>(state.range(0))); }

void BM_ForwardWithMutedGroups(benchmark::State& state) {
  scenario->setMutedGroups(static_cast<int>(state.range(0)));
  forwardAtRegistrySize(state, corvalin::bench::kMutedRegistrySize);
  scenario->setMutedGroups(0);
}

void BM_FirstForwardAfterChange(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    scenario->resetRegistry(size);
    state.ResumeTiming();
    scenario->forwardOnce();
  }
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  for (const int size : corvalin::bench::kRegistrySizes) benchmark->Arg(size);
  benchmark->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Forward)->Apply(sizes);
BENCHMARK(BM_FirstForwardAfterChange)->Apply(sizes);
// Medians of repeated runs: the two figures are compared with each other.
BENCHMARK(BM_ForwardWithMutedGroups)
    ->Arg(0)
    ->Arg(corvalin::bench::kMutedGroups)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// Keeps each run's time per iteration (µs) by benchmark and registry size.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours, so that the figure lines printed after the table start the line.
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const int arg = std::stoi(run.run_name.args);
      if (run.run_name.function_name == "BM_ForwardWithMutedGroups") {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") muted[arg] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration) {
        (run.run_name.function_name == "BM_Forward" ? forward : first)[arg] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<int, double> forward;
  std::map<int, double> first;
  std::map<int, double> muted;  // by the number of muted groups
};

}  // namespace

int main(int argc, char** argv) {
  // The runs take turns in a random order, so that the muted and the unmuted runs that are
  // compared meet the same machine; a flag given on the command line comes later and wins.
  std::vector<char*> args(argv, argv + argc);
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleaving);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  std::string error;
  auto started = ForwardScenario::start(&error);
  if (!started) {
    std::fprintf(stderr, "forward_bench: %s\n", error.c_str());
    return 1;
  }
  scenario = started.get();
  // An untimed round first, so that the first run, whichever it is, pays no start-up costs.
  scenario->resetRegistry(corvalin::bench::kRegistrySizes[0]);
  for (int i = 0; i < 10 * corvalin::bench::kForwardsPerReset; ++i) scenario->forwardOnce();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const corvalin::bench::ForwardPairs pairs = corvalin::bench::measureForwardPairs(*scenario);
  started.reset();
  corvalin::bench::printForwardFigures(reporter.forward, reporter.first);
  if (reporter.muted.count(0) && reporter.muted.count(corvalin::bench::kMutedGroups))
    corvalin::bench::printMutedFigures(reporter.muted[0], reporter.muted[corvalin::bench::kMutedGroups]);
  corvalin::bench::printForwardPairs(pairs);
  return 0;
}
