// Each thread makes its own matcher and reader, as the handlers and workers do: no state is
// shared between them, and on Windows each thread holds its own COM initialisation.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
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
  std::mutex firstWrongMutex;
  std::string firstWrong;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong, &firstWrongMutex, &firstWrong] {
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
        const std::string idRead = json.getText("id");
        const std::string messageRead = json.getText("message");
        if (!loaded || idRead != id || messageRead != "消息" || digits != digitsExpected) {
          if (wrong++ == 0) {
            std::lock_guard lock(firstWrongMutex);
            firstWrong = "loaded=" + std::to_string(loaded) + " id=" + idRead + " (" + id + ") digits=" + digits +
                         " (" + digitsExpected + ") message bytes=" + std::to_string(messageRead.size());
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0) << "first: " << firstWrong;
}

}  // namespace
}  // namespace corvalin::script
