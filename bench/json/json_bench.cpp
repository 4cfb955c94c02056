// The JSON engine against RapidJSON on the three classic documents, each side doing the same work
// on the same input: the plugin's code page 936 text form (or, for a document that loses
// characters in that code page, the UTF-16 form on both sides). Parse against RapidJSON as it
// builds by default, with SSE2, and in situ on a copy made inside the timing; parse plus reading
// every value; reading alone (ns per number); writing into the encoding of the input form; the
// memory a document holds per value; the host function table's lookup of one name against
// std::unordered_map. simdjson (UTF-8 only) is the limit row.
//
// Every figure is measured in rounds: a round times each contender once, in an order that turns
// with the round, and a ratio is taken within each round, so the machine's drift falls on both
// sides of it. Printed: the median ratio and its min..max over the rounds.
//
// CORVALIN_BENCH_ROUNDS=N sets the number of rounds (15); arguments are ignored, since bench/run
// hands its own to the Google Benchmark programs.
#include <malloc.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_input.h"
#include "json/json_object.h"
#include "os/codec.h"
#include "ours_peer.h"
#include "rapidjson_peer.h"

namespace corvalin::bench {

size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

namespace {

const char* const kFiles[] = {"twitter", "citm_catalog", "canada"};

// Values and numbers, counted on simdjson's reading of the UTF-8 text.
void countValues(simdjson::dom::element e, Input& input) {
  ++input.values;
  switch (e.type()) {
    case simdjson::dom::element_type::ARRAY:
      for (simdjson::dom::element child : e.get_array()) countValues(child, input);
      break;
    case simdjson::dom::element_type::OBJECT:
      for (simdjson::dom::key_value_pair member : e.get_object()) countValues(member.value, input);
      break;
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
      ++input.numbers;
      break;
    default:
      break;
  }
}

bool load(const char* name, Input& input) {
  std::ifstream in(std::string(CORVALIN_BENCH_DATA_DIR) + "/" + name + ".json", std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "missing %s.json in %s\n", name, CORVALIN_BENCH_DATA_DIR);
    return false;
  }
  input.name = name;
  input.utf8.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  input.wide = os::wideFromUtf8(input.utf8);
  std::string cp936 = os::fromWide(input.wide);
  if (os::toWide(cp936) == input.wide) input.cp936 = std::move(cp936);
  simdjson::dom::parser parser;
  countValues(parser.parse(input.utf8), input);
  return true;
}

struct Contender {
  std::string name;
  Work work;
  uint64_t iterations = 1;
};

using Clock = std::chrono::steady_clock;

// Every answer ends here, so that no work can be left out.
volatile uint64_t gConsumed = 0;

double nanosecondsPerCall(Contender& c) {
  uint64_t sink = 0;
  const auto start = Clock::now();
  for (uint64_t k = 0; k < c.iterations; ++k) sink += c.work();
  const auto elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  gConsumed = gConsumed + sink;
  return elapsed / static_cast<double>(c.iterations);
}

// About 20 ms a measurement.
void calibrate(Contender& c) {
  c.iterations = 1;
  nanosecondsPerCall(c);  // warm
  const double once = nanosecondsPerCall(c);
  c.iterations = std::max<uint64_t>(1, static_cast<uint64_t>(20e6 / std::max(once, 1.0)));
}

// ns per call, by round and contender.
std::vector<std::vector<double>> measure(std::vector<Contender>& contenders, int rounds) {
  for (Contender& c : contenders) calibrate(c);
  std::vector<std::vector<double>> ns(static_cast<size_t>(rounds), std::vector<double>(contenders.size()));
  for (int r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      const size_t c = (k + static_cast<size_t>(r)) % contenders.size();
      ns[static_cast<size_t>(r)][c] = nanosecondsPerCall(contenders[c]);
    }
  }
  return ns;
}

struct Spread {
  double median, min, max;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// The paired ratio per round of `ratio(round)`, printed with its spread.
template <typename Ratio>
void printRatio(const char* figure, const std::string& file, const std::string& what, int rounds, Ratio ratio) {
  std::vector<double> values;
  for (int r = 0; r < rounds; ++r) values.push_back(ratio(static_cast<size_t>(r)));
  const Spread s = spreadOf(values);
  std::printf("ratio %s %s %s=%.2f (%.2f..%.2f over %d rounds)\n", figure, file.c_str(), what.c_str(), s.median, s.min,
              s.max, rounds);
}

void printMedians(const char* figure, const std::string& file, const std::vector<Contender>& contenders,
                  const std::vector<std::vector<double>>& ns, double divisor, const char* unit) {
  std::printf("figure %s %s %s", figure, file.c_str(), unit);
  for (size_t c = 0; c < contenders.size(); ++c) {
    std::vector<double> column;
    for (const auto& round : ns) column.push_back(round[c] / divisor);
    std::printf(" %s=%.1f", contenders[c].name.c_str(), spreadOf(column).median);
  }
  std::printf("\n");
}

// Speed ratios: ours/peer above 1 means ours is faster.
void runParse(const Input& input, int rounds) {
  simdjson::dom::parser simd;
  std::vector<Contender> c = {
      {"ours", oursParse(input)},
      {"rapidjson_default", kRapidJsonDefault.parse(input, false)},
      {"rapidjson_sse2", kRapidJsonSse2.parse(input, false)},
      {"rapidjson_insitu", kRapidJsonSse2.parse(input, true)},
      {"simdjson_utf8", [&] { return static_cast<uint64_t>(simd.parse(input.utf8).error() == simdjson::SUCCESS); }},
  };
  const auto ns = measure(c, rounds);
  const std::string form = input.textForm() ? "text_form" : "wide_form";
  printMedians(("parse_" + form).c_str(), input.name, c, ns, 1e3, "us");
  for (size_t peer = 1; peer < c.size(); ++peer) {
    printRatio(("parse_" + form).c_str(), input.name, "speed ours/" + c[peer].name, rounds,
               [&](size_t r) { return ns[r][peer] / ns[r][0]; });
  }
  printRatio(("parse_" + form).c_str(), input.name, "speed ours/rapidjson_best", rounds, [&](size_t r) {
    return std::min({ns[r][1], ns[r][2], ns[r][3]}) / ns[r][0];
  });
}

void runPair(const char* figure, const Input& input, int rounds, Contender ours, Contender peer, double perCall,
             const char* unit) {
  std::vector<Contender> c = {std::move(ours), std::move(peer)};
  const auto ns = measure(c, rounds);
  printMedians(figure, input.name, c, ns, perCall, unit);
  printRatio(figure, input.name, "speed ours/" + c[1].name, rounds, [&](size_t r) { return ns[r][1] / ns[r][0]; });
}

// The host function table: 25 operation names mapped to addresses, looked up one name at a time.
const char* const kOperations[] = {
    "输出日志",         "是否登录",        "取机器人id",   "取机器人名",   "取机器人appid",
    "发送群消息",       "发送群缩略图ark", "发送群语音",   "发送群视频",   "发送群富媒体",
    "发送群markdown",   "发送单聊消息",    "发送单聊语音", "发送单聊视频", "发送单聊富媒体",
    "发送单聊markdown", "发送频道消息",    "取最新消息id", "置最新消息id", "回应互动事件",
    "取框架在线信息",   "取缓存全部群",    "撤回单聊消息", "撤回群聊消息", "撤回子频道聊消息",
};

void runLookup(int rounds) {
  std::string text = "{";
  std::unordered_map<std::string, int64_t> map;
  int64_t address = 4198400;
  for (const char* name : kOperations) {
    if (text.size() > 1) text += ",";
    text.append("\"").append(name).append("\":").append(std::to_string(address));
    map[name] = address;
    address += 4096;
  }
  text += "}";
  json::JsonObject table;
  if (!table.parse(text)) return;
  const std::vector<std::string> names(std::begin(kOperations), std::end(kOperations));
  std::vector<Contender> c = {
      {"ours_text_form",
       [&] {
         uint64_t sum = 0;
         for (const std::string& name : names) sum += static_cast<uint64_t>(table.getInteger(name));
         return sum;
       }},
      {"unordered_map",
       [&] {
         uint64_t sum = 0;
         for (const std::string& name : names) {
           const auto it = map.find(name);
           sum += it == map.end() ? 0 : static_cast<uint64_t>(it->second);
         }
         return sum;
       }},
  };
  const auto ns = measure(c, rounds);
  printMedians("member_lookup", "table", c, ns, static_cast<double>(names.size()), "ns_per_lookup");
  printRatio("member_lookup", "table", "time ours/unordered_map", rounds,
             [&](size_t r) { return ns[r][0] / ns[r][1]; });
}

int rounds() {
  const char* text = std::getenv("CORVALIN_BENCH_ROUNDS");
  return text ? std::max(3, std::atoi(text)) : 15;
}

}  // namespace
}  // namespace corvalin::bench

int main() {
  using namespace corvalin::bench;
  const int rounds = corvalin::bench::rounds();
  std::vector<Input> inputs(std::size(kFiles));
  for (size_t k = 0; k < inputs.size(); ++k) {
    if (!load(kFiles[k], inputs[k])) return 1;
  }
  // Memory first, before any timing has left pages behind for reuse.
  std::vector<double> ours;
  for (const Input& input : inputs) ours.push_back(oursBytesPerValue(input));
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Input& input = inputs[k];
    const double rapid = kRapidJsonDefault.bytesPerValue(input);
    std::printf("figure bytes_per_value %s %s values=%zu numbers=%zu ours=%.1f rapidjson=%.1f\n", input.name.c_str(),
                input.textForm() ? "text_form" : "wide_form", input.values, input.numbers, ours[k], rapid);
    std::printf("ratio bytes_per_value %s ours/rapidjson=%.2f\n", input.name.c_str(), ours[k] / rapid);
  }
  for (const Input& input : inputs) {
    runParse(input, rounds);
    runPair("parse_and_read", input, rounds, {"ours", oursParseAndRead(input)},
            {"rapidjson_default", kRapidJsonDefault.parseAndRead(input)}, 1e3, "us");
    runPair("read_every_value", input, rounds, {"ours", oursRead(input)},
            {"rapidjson_default", kRapidJsonDefault.read(input)}, static_cast<double>(input.numbers), "ns_per_number");
    runPair("stringify", input, rounds, {"ours", oursStringify(input)},
            {"rapidjson_default", kRapidJsonDefault.stringify(input)}, 1e3, "us");
  }
  runLookup(rounds);
  return 0;
}
