// A store serialises its accesses within the process, as the profile functions do: threads
// writing different keys of one file lose none, and a key nobody changes always reads back.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ini_store_cases.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::datafiles {
namespace {

// Races threads against one store and one file, and counts wrong answers. The store is reached
// through the shared pointer in the test parameter, so a test's threads all meet on the same store
// object. The first test reads after joining its writers, the second while its writer is still
// busy.
class StoreConcurrency : public ::testing::TestWithParam<StoreUnderTest> {
 protected:
  IniStore& store() { return *GetParam().store; }
  testing::TempFolder temp_;
};

TEST_P(StoreConcurrency, FourThreadsWritingFiftyKeysEachLoseNone) {
  const std::string path = temp_.file("主人.ini");
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it. The rest is captured by reference, so the threads
    // must be joined before these locals go.
    writers.emplace_back([&, t] {
      for (int k = 0; k < 50; ++k)
        EXPECT_TRUE(store().write(path, "s" + std::to_string(t), "k" + std::to_string(k), std::to_string(t * 100 + k)));
    });
  }
  for (auto& writer : writers) writer.join();
  int lost = 0;
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 50; ++k)
      lost += store().read(path, "s" + std::to_string(t), "k" + std::to_string(k)) != std::to_string(t * 100 + k);
  EXPECT_EQ(lost, 0);
}

TEST_P(StoreConcurrency, AnUnchangedKeyReadsBackWhileAnotherIsRewritten) {
  const std::string path = temp_.file("主人.ini");
  ASSERT_TRUE(store().write(path, "主人", "主人", "MASTER"));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    // EXPECT and not ASSERT: leaving the lambda early would keep writing true, and the reading
    // loop would never end.
    for (int i = 0; i < 2000; ++i) EXPECT_TRUE(store().write(path, "验证码", "验证码", std::to_string(i)));
    writing = false;
  });
  int reads = 0, defaults = 0;
  while (writing) {
    ++reads;
    defaults += store().read(path, "主人", "主人", "<default>") != "MASTER";
  }
  writer.join();
  std::printf("%s: %d reads during 2000 rewrites, %d gave another value\n", GetParam().name.c_str(), reads, defaults);
  // Without one read the check below would pass having tested nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(defaults, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreConcurrency, ::testing::ValuesIn(storesUnderTest()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvalin::datafiles
