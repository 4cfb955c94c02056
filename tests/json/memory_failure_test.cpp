// Memory running out inside the engine: for every k, the k-th request for memory at the node heap
// fails, and whatever the engine then answers must be true. A parse either succeeds with the whole
// document or reports the failure and leaves its target empty; an edit either reports success
// with exactly the effect it has when memory is plentiful, or reports the failure. The sanitizer
// builds see that nothing crashes or leaks on the way.
//
// Every k runs for every file of the public JSON test suite and for the three bench documents
// (some four thousand parses of those, about 20 s under ASan).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "json/json_object.h"
#include "json/json_parser.h"
#include "json/node_heap.h"
#include "os/codec.h"

namespace corvalin::json {
namespace {

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> filesIn(const char* folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  return files;
}

enum class Outcome { Whole, Reported, FalseSuccess };

// What the runs under failure showed.
struct Tally {
  uint64_t runs = 0;
  uint64_t reported = 0;   // the failure was reported
  uint64_t recovered = 0;  // a request failed, and the result was still the whole, right one
  uint64_t falseSuccesses = 0;
};

// Runs `attempt` with the k-th request failing, for k = 1, 2, ... until a run needs fewer than k
// requests.
void forEveryFailure(Tally& tally, const std::function<Outcome()>& attempt) {
  for (uint64_t k = 1;; ++k) {
    NodeHeap::failRequest(k);
    const Outcome outcome = attempt();
    const bool failed = !NodeHeap::failurePending();
    NodeHeap::failRequest(0);
    if (!failed) {
      EXPECT_EQ(outcome, Outcome::Whole) << "without a failed request, k " << k;
      return;
    }
    ++tally.runs;
    switch (outcome) {
      case Outcome::Whole:
        ++tally.recovered;
        break;
      case Outcome::Reported:
        ++tally.reported;
        break;
      case Outcome::FalseSuccess:
        ++tally.falseSuccesses;
        break;
    }
  }
}

bool isEmptied(const JsonObject& doc) {
  const std::u16string text = doc.toTextW();
  return text.empty() || text == u"{}" || text == u"[]";
}

// A parse under failure: success gives the whole document, anything else the failure's code and
// an empty target.
void parseUnderFailure(const std::u16string& text, Tally& tally) {
  JsonObject reference;
  const ParseResult expected = reference.parseW(text);
  const std::u16string whole = reference.toTextW();
  forEveryFailure(tally, [&] {
    JsonObject doc;
    const ParseResult result = doc.parseW(text);
    if (result.code == expected.code) return doc.toTextW() == whole ? Outcome::Whole : Outcome::FalseSuccess;
    EXPECT_TRUE(result == kParseOutOfMemory || result == kParseInsertFailed || result == kParseNoInput)
        << "code " << result.code;
    EXPECT_TRUE(isEmptied(doc));
    return Outcome::Reported;
  });
}

// Prints the figures and holds them to the rule: no success without the whole result, and the
// failures were seen at all.
void report(const char* what, const Tally& tally) {
  std::printf("%s: %llu runs with a failed request: %llu reported the failure, %llu recovered, %llu false successes\n",
              what, static_cast<unsigned long long>(tally.runs), static_cast<unsigned long long>(tally.reported),
              static_cast<unsigned long long>(tally.recovered), static_cast<unsigned long long>(tally.falseSuccesses));
  EXPECT_EQ(tally.falseSuccesses, 0u) << what;
  EXPECT_GT(tally.reported, 0u) << what;
}

TEST(MemoryFailure, EveryTestSuiteFileParsesWholeOrReportsTheFailure) {
  const auto files = filesIn(CORVALIN_JSON_TEST_SUITE_DIR);
  if (files.empty()) GTEST_SKIP() << "no test suite files in " << CORVALIN_JSON_TEST_SUITE_DIR;
  Tally tally;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    parseUnderFailure(os::wideFromUtf8(contentOf(file)), tally);
  }
  report("test suite files", tally);
}

TEST(MemoryFailure, TheBenchDocumentsParseWholeOrReportTheFailure) {
  const auto files = filesIn(CORVALIN_BENCH_DATA_DIR);
  if (files.empty()) GTEST_SKIP() << "no bench documents in " << CORVALIN_BENCH_DATA_DIR;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Tally tally;
    parseUnderFailure(os::wideFromUtf8(contentOf(file)), tally);
    report(file.filename().string().c_str(), tally);
  }
}

// The editing methods one after another on one document; each step answers whether it worked.
struct Step {
  const char* what;
  std::function<bool(JsonObject&)> run;
};

const std::vector<Step>& editSteps() {
  static const std::vector<Step> steps = {
      {"reset", [](JsonObject& d) { return static_cast<bool>(d.reset("{\"a\":{\"b\":[1,\"x\",2.5]},\"c\":null}")); }},
      {"storeString", [](JsonObject& d) { return d.storeString("[0].key", "标题"); }},
      {"storeString over", [](JsonObject& d) { return d.storeString("[0].value", "a/b"); }},
      {"storeInteger", [](JsonObject& d) { return d.storeInteger("[1].n", 7); }},
      {"storeReal", [](JsonObject& d) { return d.storeReal("[1].r", 1e20); }},
      {"storeBoolean", [](JsonObject& d) { return d.storeBoolean("[2]", true); }},
      {"storeNull", [](JsonObject& d) { return d.storeNull("[3].z"); }},
      {"mergeText", [](JsonObject& d) { return d.mergeText("[1]", "{\"n\":8,\"m\":[1,{\"q\":\"w\"}]}", false, true); }},
      {"storeMember", [](JsonObject& d) { return d.storeMember("[4]", "copy", d.cloneAt("[1]")); }},
      {"appendCopy", [](JsonObject& d) { return d.appendCopy("[5]", d.cloneAt("[0]")); }},
      {"insertCopy", [](JsonObject& d) { return d.insertCopy("[5]", 0, d.createString("first")); }},
      {"storeElement", [](JsonObject& d) { return d.storeElement("[6]", 3, d.createInteger(3)); }},
      {"mergeMembers", [](JsonObject& d) { return d.mergeMembers("[1]", d.cloneAt("[4].copy")); }},
      {"appendAll", [](JsonObject& d) { return d.appendAll("[5]", d.cloneAt("[6]")); }},
      {"sortMembers", [](JsonObject& d) { return d.sortMembers("[1]"); }},
      {"deleteMember", [](JsonObject& d) { return d.deleteMember("[1]", "m"); }},
      {"deleteElement", [](JsonObject& d) { return d.deleteElement("[5]", 0); }},
      // A handle that reached nothing would parse a document of its own.
      {"parse into a member",
       [](JsonObject& d) {
         JsonObject member = d.valueAt("[7]");
         return member.rootNode() && member.parse("[\"p\",{\"k\":1}]");
       }},
  };
  return steps;
}

TEST(MemoryFailure, EveryEditReportsSuccessOnlyWithItsWholeEffect) {
  std::vector<std::u16string> after;  // the document after each step, with memory plentiful
  {
    JsonObject doc;
    for (const Step& step : editSteps()) {
      ASSERT_TRUE(step.run(doc)) << step.what;
      after.push_back(doc.toTextW());
    }
  }
  Tally tally;
  forEveryFailure(tally, [&] {
    JsonObject doc;
    for (size_t s = 0; s < editSteps().size(); ++s) {
      const Step& step = editSteps()[s];
      // A failed step may leave what the description allows (a path made on the way, a
      // conversion); the steps after it would start elsewhere, so the run ends there.
      if (!step.run(doc)) return Outcome::Reported;
      if (doc.toTextW() != after[s]) {
        ADD_FAILURE() << step.what << " reported success without its whole effect";
        return Outcome::FalseSuccess;
      }
    }
    return Outcome::Whole;
  });
  report("edits", tally);
}

}  // namespace
}  // namespace corvalin::json
