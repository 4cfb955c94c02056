// One forward (export entry to host send, with its registry entry) at registry sizes from
// 10 to 100,000, through the plugin library as a host loads it. The peer is the smallest
// registry: the cost of a forward should not grow with the registry.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "forward_scenario.h"

namespace {

using corvalin::bench::ForwardScenario;

ForwardScenario* scenario = nullptr;

void BM_Forward(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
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

// Keeps each run's time per iteration (µs) by benchmark and registry size.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours, so that the figure lines printed after the table start the line.
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string& args = run.run_name.args;
      const int size = std::stoi(args);
      (run.run_name.function_name == "BM_Forward" ? forward : first)[size] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<int, double> forward;
  std::map<int, double> first;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string error;
  auto started = ForwardScenario::start(&error);
  if (!started) {
    std::fprintf(stderr, "forward_bench: %s\n", error.c_str());
    return 1;
  }
  scenario = started.get();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  started.reset();
  corvalin::bench::printForwardFigures(reporter.forward, reporter.first);
  return 0;
}
