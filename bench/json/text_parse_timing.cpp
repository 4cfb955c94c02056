// The parse of the code page 936 text form, the plugin's own input, timed with the steady clock
// where Google Benchmark is not available (the Win32 build under Wine): each file parsed in
// batches, the median batch taken.
//   json_text_timing              the three bench files, converted to code page 936 here
//   json_text_timing FOLDER       FOLDER's twitter.json, citm_catalog.json and canada.json, read
//                                 as code page 936 text as they are (bench/compare hands both of
//                                 the builds it compares the same bytes)
// A file that loses characters in code page 936 is parsed in its converted form all the same:
// its text is still JSON, and its pairs are the work of the conversion measured here.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "json/json_object.h"
#include "os/codec.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kFiles[] = {"twitter", "citm_catalog", "canada"};
constexpr int kBatches = 15;
constexpr int kParsesPerBatch = 10;

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Microseconds per parse: the median of the batches.
double timeParse(const std::string& text) {
  std::vector<double> batches;
  for (int batch = 0; batch < kBatches; ++batch) {
    const auto start = Clock::now();
    for (int k = 0; k < kParsesPerBatch; ++k) {
      corvalin::json::JsonObject doc;
      if (doc.parse(text).code != 0) return -1;
    }
    batches.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kParsesPerBatch);
  }
  std::sort(batches.begin(), batches.end());
  return batches[batches.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool givenText = argc > 1;
  const std::string folder = givenText ? argv[1] : CORVALIN_BENCH_DATA_DIR;
  for (const char* name : kFiles) {
    std::string text;
    if (!readFile(folder + "/" + name + ".json", text)) {
      std::fprintf(stderr, "json_text_timing: missing %s.json in %s\n", name, folder.c_str());
      return 1;
    }
    if (!givenText) text = corvalin::os::cp936FromUtf8(text);
    timeParse(text);  // untimed: the first parse pays the heap's first chunks
    const double us = timeParse(text);
    if (us < 0) {
      std::fprintf(stderr, "json_text_timing: %s does not parse\n", name);
      return 1;
    }
    std::printf("figure text_parse_us %s ours=%.1f mbps=%.1f\n", name, us, static_cast<double>(text.size()) / us);
  }
  return 0;
}
