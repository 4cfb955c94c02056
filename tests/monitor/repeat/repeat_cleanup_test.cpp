#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "monitor/repeat/repeat_commands.h"
#include "support/temp_folder.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;

struct RepeatCleanupTest : ::testing::Test {
  void SetUp() override {
    state.dataDirectory.set(folder.path());
    state.timings.callbackLifetime = 300ms;
    state.dataFolder().write(datafiles::kCallbackIdKey, "cb");
  }
  void TearDown() override { state.cleanupWorker.stop(); }
  bool repeatFileExists() const { return state.dataFolder().exists(datafiles::kRepeatFile); }

  testing::TempFolder folder;
  PluginState state;
};

TEST_F(RepeatCleanupTest, DeletesTheRepeatFileWhenTheLifetimeIsOver) {
  restartRepeatCleanup(state);
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(repeatFileExists());
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(repeatFileExists());
  EXPECT_FALSE(state.cleanupWorker.running());
}

TEST_F(RepeatCleanupTest, ARestartCountsFromTheNewRegistration) {
  restartRepeatCleanup(state);
  std::this_thread::sleep_for(200ms);
  restartRepeatCleanup(state);
  std::this_thread::sleep_for(200ms);  // 400 ms after the first start, 200 ms after the second
  EXPECT_TRUE(repeatFileExists());
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(repeatFileExists());
}

TEST_F(RepeatCleanupTest, AnEndedWorkerDeletesNothing) {
  restartRepeatCleanup(state);
  state.cleanupWorker.stop();
  std::this_thread::sleep_for(450ms);
  EXPECT_TRUE(repeatFileExists());
}

}  // namespace
}  // namespace corvalin::monitor
