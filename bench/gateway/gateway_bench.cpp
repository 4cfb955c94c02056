// The cost of one host operation through the gateway (name lookup in a full table, argument
// marshalling, the call, the copy of the returned text) against calling the same host
// function directly and copying its text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "gateway/host_abi.h"
#include "gateway/host_gateway.h"

namespace {

using corvalin::gateway::HostGateway;
using corvalin::gateway::HostWord;

const char kResponse[] = R"({"code":0})";

// A host's send function: reads its arguments and answers a short text.
__attribute__((noinline)) HostWord CORVALIN_HOST_CALL hostSend(HostWord target, HostWord content, HostWord third,
                                                               HostWord reference) {
  benchmark::DoNotOptimize(target);
  benchmark::DoNotOptimize(content);
  benchmark::DoNotOptimize(third);
  benchmark::DoNotOptimize(reference);
  return reinterpret_cast<HostWord>(kResponse);
}

__attribute__((noinline)) HostWord CORVALIN_HOST_CALL otherOperation() { return 0; }

using SendFunction = HostWord(CORVALIN_HOST_CALL*)(HostWord, HostWord, HostWord, HostWord);

// The host's whole table: 25 operations, the one measured among them.
std::string hostTable() {
  const char* names[] = {"输出日志",       "是否登录",        "取机器人id",   "取机器人名",      "取机器人appid",
                         "发送群消息",     "发送群缩略图ark", "发送群语音",   "发送群视频",      "发送群富媒体",
                         "发送群markdown", "发送单聊语音",    "发送单聊视频", "发送单聊富媒体",  "发送单聊markdown",
                         "发送频道消息",   "取最新消息id",    "置最新消息id", "回应互动事件",    "取框架在线信息",
                         "取缓存全部群",   "撤回单聊消息",    "撤回群聊消息", "撤回子频道聊消息"};
  std::string table = "{";
  for (const char* name : names) {
    table.append("\"")
        .append(name)
        .append("\":")
        .append(std::to_string(reinterpret_cast<HostWord>(&otherOperation)))
        .append(",");
  }
  return table + "\"发送单聊消息\":" + std::to_string(reinterpret_cast<HostWord>(&hostSend)) + "}";
}

// The machine may be shared: the figures are medians of several runs.
constexpr int kRepetitions = 5;

void BM_DirectHostCall(benchmark::State& state) {
  // Read through a volatile so the call stays an indirect call, as the host's would be.
  SendFunction volatile function = &hostSend;
  for (auto _ : state) {
    std::string response(reinterpret_cast<const char*>(
        function(reinterpret_cast<HostWord>("1234567890"), reinterpret_cast<HostWord>("你好"),
                 reinterpret_cast<HostWord>(""), reinterpret_cast<HostWord>("msg-1"))));
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_DirectHostCall)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_GatewayHostCall(benchmark::State& state) {
  HostGateway gateway;
  if (!gateway.loadTable(hostTable())) state.SkipWithError("table did not load");
  for (auto _ : state) {
    std::string response = gateway.sendPrivateMessage("1234567890", "你好", {}, "msg-1");
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_GatewayHostCall)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_ResolveOperation(benchmark::State& state) {
  HostGateway gateway;
  if (!gateway.loadTable(hostTable())) state.SkipWithError("table did not load");
  for (auto _ : state) benchmark::DoNotOptimize(gateway.resolveOperation(u"发送单聊消息"));
}
BENCHMARK(BM_ResolveOperation)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration (ns) for the summary lines; a single run
// (repetitions set to 1 on the command line) counts as its own median.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours: the summary lines must start their lines for the figures' collector.
  RecordingReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || run.run_type == Run::RT_Iteration) {
        nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto direct = reporter.nanoseconds.find("BM_DirectHostCall");
  const auto gateway = reporter.nanoseconds.find("BM_GatewayHostCall");
  if (direct == reporter.nanoseconds.end() || gateway == reporter.nanoseconds.end()) return 0;
  std::printf("ratio host_call_time gateway ours/direct=%.2f\n", gateway->second / direct->second);
  std::printf("figure host_call_overhead_ns gateway %.1f\n", gateway->second - direct->second);
  return 0;
}
