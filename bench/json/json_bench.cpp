// Parse and write throughput of the JSON engine against RapidJSON (DOM) and nlohmann/json on the
// three classic documents, the memory a parsed document holds per JSON value, and the host
// function table's name lookup against std::unordered_map. Ends with one "ratio" line per figure.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/json_object.h"
#include "os/codec.h"

using corvalin::json::JsonObject;

namespace {

const char* const kFiles[] = {"twitter", "citm_catalog", "canada"};

struct Input {
  std::string utf8;
  std::u16string wide;
  std::string cp936;  // empty when the file does not convert to code page 936 without loss
  size_t values = 0;
};

std::map<std::string, Input>& inputs() {
  static std::map<std::string, Input> all;
  return all;
}

size_t countValues(const rapidjson::Value& v) {
  size_t n = 1;
  if (v.IsArray()) {
    for (const auto& e : v.GetArray()) n += countValues(e);
  } else if (v.IsObject()) {
    for (const auto& m : v.GetObject()) n += countValues(m.value);
  }
  return n;
}

bool loadInputs() {
  for (const char* name : kFiles) {
    std::ifstream in(std::string(CORVALIN_BENCH_DATA_DIR) + "/" + name + ".json", std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "missing %s.json in %s\n", name, CORVALIN_BENCH_DATA_DIR);
      return false;
    }
    Input input;
    input.utf8.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    input.wide = corvalin::os::wideFromUtf8(input.utf8);
    std::string cp936 = corvalin::os::fromWide(input.wide);
    if (corvalin::os::toWide(cp936) == input.wide) input.cp936 = std::move(cp936);
    rapidjson::Document d;
    d.Parse(input.utf8.c_str(), input.utf8.size());
    input.values = countValues(d);
    inputs()[name] = std::move(input);
  }
  return true;
}

// Bytes the C heap hands out right now (arena and mapped blocks): every library measured here
// allocates through it.
size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void parseOursWide(benchmark::State& state, const Input* input) {
  for (auto _ : state) {
    JsonObject doc;
    benchmark::DoNotOptimize(doc.parseW(input->wide).code);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void parseOursText(benchmark::State& state, const Input* input) {
  for (auto _ : state) {
    JsonObject doc;
    benchmark::DoNotOptimize(doc.parse(input->cp936).code);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void parseRapid(benchmark::State& state, const Input* input) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(input->utf8.c_str(), input->utf8.size());
    benchmark::DoNotOptimize(d.HasParseError());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

// RapidJSON reading the same UTF-16 text as our wide parse: the peer on equal input.
void parseRapidWide(benchmark::State& state, const Input* input) {
  using WideDocument = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
  for (auto _ : state) {
    WideDocument d;
    d.Parse(input->wide.c_str());  // the length form reads bytes only
    benchmark::DoNotOptimize(d.HasParseError());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void parseNlohmann(benchmark::State& state, const Input* input) {
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(input->utf8);
    benchmark::DoNotOptimize(j.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void writeOursWide(benchmark::State& state, const Input* input) {
  JsonObject doc;
  doc.parseW(input->wide);
  for (auto _ : state) benchmark::DoNotOptimize(doc.toTextW().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void writeOursText(benchmark::State& state, const Input* input) {
  JsonObject doc;
  doc.parse(input->cp936);
  for (auto _ : state) benchmark::DoNotOptimize(doc.toText({}, false, true, false).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void writeRapid(benchmark::State& state, const Input* input) {
  rapidjson::Document d;
  d.Parse(input->utf8.c_str(), input->utf8.size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

void writeNlohmann(benchmark::State& state, const Input* input) {
  const nlohmann::json j = nlohmann::json::parse(input->utf8);
  for (auto _ : state) benchmark::DoNotOptimize(j.dump().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->utf8.size()));
}

// Memory held by one parsed document, per JSON value; the input text is not counted. Measured
// before any benchmark runs and with every one of our documents kept alive until all are measured:
// the engine keeps the chunks of dead documents for new ones, which the C heap's figures would
// not show.
struct Footprint {
  double ours = 0, rapidjson = 0, nlohmann = 0;
};

std::map<std::string, Footprint> measureFootprints() {
  std::map<std::string, Footprint> all;
  std::vector<std::unique_ptr<JsonObject>> keep;
  for (const char* name : kFiles) {
    const Input& input = inputs()[name];
    const size_t before = heapInUse();
    keep.push_back(std::make_unique<JsonObject>());
    keep.back()->parseW(input.wide);
    all[name].ours = static_cast<double>(heapInUse() - before) / static_cast<double>(input.values);
  }
  for (const char* name : kFiles) {
    const Input& input = inputs()[name];
    const double values = static_cast<double>(input.values);
    {
      const size_t before = heapInUse();
      auto d = std::make_unique<rapidjson::Document>();
      d->Parse(input.utf8.c_str(), input.utf8.size());
      all[name].rapidjson = static_cast<double>(heapInUse() - before) / values;
    }
    {
      const size_t before = heapInUse();
      auto j = std::make_unique<nlohmann::json>(nlohmann::json::parse(input.utf8));
      all[name].nlohmann = static_cast<double>(heapInUse() - before) / values;
    }
  }
  return all;
}

// The host function table: 25 operation names mapped to addresses, looked up one name at a time.
const char* const kOperations[] = {
    "输出日志",         "是否登录",        "取机器人id",   "取机器人名",   "取机器人appid",
    "发送群消息",       "发送群缩略图ark", "发送群语音",   "发送群视频",   "发送群富媒体",
    "发送群markdown",   "发送单聊消息",    "发送单聊语音", "发送单聊视频", "发送单聊富媒体",
    "发送单聊markdown", "发送频道消息",    "取最新消息id", "置最新消息id", "回应互动事件",
    "取框架在线信息",   "取缓存全部群",    "撤回单聊消息", "撤回群聊消息", "撤回子频道聊消息",
};

std::string tableText() {
  std::string text = "{";
  int64_t address = 4198400;
  for (const char* name : kOperations) {
    if (text.size() > 1) text += ",";
    text.append("\"").append(name).append("\":").append(std::to_string(address));
    address += 4096;
  }
  return text + "}";
}

void lookupOurs(benchmark::State& state) {
  JsonObject table;
  table.parse(tableText());
  std::vector<std::string> names(std::begin(kOperations), std::end(kOperations));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& name : names) sum += table.getInteger(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void lookupOursWide(benchmark::State& state) {
  JsonObject table;
  table.parse(tableText());
  std::vector<std::u16string> names;
  for (const char* name : kOperations) names.push_back(corvalin::os::toWide(name));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::u16string& name : names) sum += table.getIntegerW(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

void lookupUnorderedMap(benchmark::State& state) {
  std::unordered_map<std::string, int64_t> table;
  int64_t address = 4198400;
  for (const char* name : kOperations) {
    table[name] = address;
    address += 4096;
  }
  std::vector<std::string> names(std::begin(kOperations), std::end(kOperations));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& name : names) {
      const auto it = table.find(name);
      sum += it == table.end() ? 0 : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}

// Keeps the best figures of every benchmark for the summary: the machine may be shared, and the
// best of several runs is the least disturbed one.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) continue;
      const std::string name = run.benchmark_name();
      const auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) throughput[name] = std::max(throughput[name], bytes->second.value / 1e6);
      const double ns = run.GetAdjustedCPUTime();
      nanoseconds[name] = nanoseconds.count(name) ? std::min(nanoseconds[name], ns) : ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> throughput;  // MB/s
  std::map<std::string, double> nanoseconds;
};

void printRatio(const char* figure, const std::string& file, const char* peer, double ours, double theirs) {
  if (ours > 0 && theirs > 0) std::printf("ratio %s %s ours/%s=%.2f\n", figure, file.c_str(), peer, ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!loadInputs()) return 1;
  const std::map<std::string, Footprint> footprints = measureFootprints();
  for (const char* name : kFiles) {
    const Input* input = &inputs()[name];
    const std::string file = name;
    benchmark::RegisterBenchmark(("parse/ours_wide/" + file).c_str(), parseOursWide, input);
    if (!input->cp936.empty()) benchmark::RegisterBenchmark(("parse/ours_text/" + file).c_str(), parseOursText, input);
    benchmark::RegisterBenchmark(("parse/rapidjson/" + file).c_str(), parseRapid, input);
    benchmark::RegisterBenchmark(("parse/rapidjson_utf16/" + file).c_str(), parseRapidWide, input);
    benchmark::RegisterBenchmark(("parse/nlohmann/" + file).c_str(), parseNlohmann, input);
    benchmark::RegisterBenchmark(("stringify/ours_wide/" + file).c_str(), writeOursWide, input);
    if (!input->cp936.empty()) {
      benchmark::RegisterBenchmark(("stringify/ours_text/" + file).c_str(), writeOursText, input);
    }
    benchmark::RegisterBenchmark(("stringify/rapidjson/" + file).c_str(), writeRapid, input);
    benchmark::RegisterBenchmark(("stringify/nlohmann/" + file).c_str(), writeNlohmann, input);
  }
  benchmark::RegisterBenchmark("table_lookup/ours", lookupOurs);
  benchmark::RegisterBenchmark("table_lookup/ours_wide", lookupOursWide);
  benchmark::RegisterBenchmark("table_lookup/unordered_map", lookupUnorderedMap);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n");
  for (const char* name : kFiles) {
    const std::string file = name;
    const Input& input = inputs()[name];
    auto& mbps = reporter.throughput;
    for (const char* direction : {"parse", "stringify"}) {
      const std::string figure = std::string(direction) + "_throughput";
      const double wide = mbps[std::string(direction) + "/ours_wide/" + file];
      const double text = mbps[std::string(direction) + "/ours_text/" + file];
      const double rapid = mbps[std::string(direction) + "/rapidjson/" + file];
      const double nlohmann = mbps[std::string(direction) + "/nlohmann/" + file];
      std::printf("figure %s_mbps %s ours_wide=%.1f ours_text=%.1f rapidjson=%.1f nlohmann=%.1f\n", direction,
                  file.c_str(), wide, text, rapid, nlohmann);
      printRatio(figure.c_str(), file, "nlohmann", wide, nlohmann);
      printRatio(figure.c_str(), file, "rapidjson", wide, rapid);
      printRatio((figure + "_text").c_str(), file, "nlohmann", text, nlohmann);
      printRatio((figure + "_text").c_str(), file, "rapidjson", text, rapid);
    }
    const double rapidWide = mbps["parse/rapidjson_utf16/" + file];
    std::printf("figure parse_mbps_utf16_input %s ours_wide=%.1f rapidjson_utf16=%.1f\n", file.c_str(),
                mbps["parse/ours_wide/" + file], rapidWide);
    printRatio("parse_throughput_utf16_input", file, "rapidjson_utf16", mbps["parse/ours_wide/" + file], rapidWide);
    const Footprint& f = footprints.at(file);
    std::printf("figure bytes_per_value %s values=%zu ours=%.1f rapidjson=%.1f nlohmann=%.1f\n", file.c_str(),
                input.values, f.ours, f.rapidjson, f.nlohmann);
    printRatio("bytes_per_value", file, "rapidjson", f.ours, f.rapidjson);
    printRatio("bytes_per_value", file, "nlohmann", f.ours, f.nlohmann);
  }
  const double oursNs = reporter.nanoseconds["table_lookup/ours"];
  const double mapNs = reporter.nanoseconds["table_lookup/unordered_map"];
  const double wideNs = reporter.nanoseconds["table_lookup/ours_wide"];
  std::printf("figure table_lookup_ns table ours=%.1f ours_wide=%.1f unordered_map=%.1f\n", oursNs / 25, wideNs / 25,
              mapNs / 25);
  printRatio("table_lookup_time", "table", "unordered_map", oursNs, mapNs);
  printRatio("table_lookup_time_wide", "table", "unordered_map", wideNs, mapNs);
  benchmark::Shutdown();
  return 0;
}
