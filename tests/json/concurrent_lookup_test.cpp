// Several threads look names up in one shared document at once, as the host's threads do with
// the function table.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

TEST(ConcurrentLookup, EightThreadsReadOneDocument) {
  std::string text = "{";
  for (int k = 0; k < 25; ++k) text += (k ? ",\"op" : "\"op") + std::to_string(k) + "\":" + std::to_string(1000 + k);
  text += "}";
  JsonObject table;
  ASSERT_TRUE(table.parse(text));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&table, &wrong, t] {
      JsonObject mine(table);  // copies only touch the reference count
      for (int round = 0; round < 2000; ++round) {
        const int k = (round + t) % 26;
        const int64_t expected = k < 25 ? 1000 + k : 0;
        if (mine.getInteger("op" + std::to_string(k)) != expected) ++wrong;
        if (table.getIntegerW(u"op3") != 1003) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace corvalin::json
