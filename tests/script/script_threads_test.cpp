// Each thread makes its own matcher and reader, as the handlers and workers do: no state is
// shared between them, and on Windows each thread holds its own COM initialisation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "script/pattern_matcher.h"
#include "script/script_json.h"

namespace corvalin::script {
namespace {

TEST(ScriptThreads, EveryThreadReadsItsOwnTexts) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string digitsExpected = std::to_string(t) + std::to_string(i);
        const std::string id = std::to_string(t) + "x" + std::to_string(i);
        PatternMatcher matcher;
        std::string digits;
        if (matcher.execute("[0-9]", id)) {
          for (int k = 1; k <= matcher.matchCount(); ++k) digits += matcher.matchText(k);
        }
        ScriptJson json;
        const bool loaded = json.load("{\"id\":\"" + id + "\",\"message\":\"消息\"}");
        if (!loaded || json.getText("id") != id || json.getText("message") != "消息" || digits != digitsExpected) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace corvalin::script
