#include <gtest/gtest.h>

#include <chrono>

#include "monitor/plugin_state.h"
#include "monitor/repeat/repeat_commands.h"
#include "os/platform.h"
#include "support/manual_clock.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;

struct RepeatCleanupTest : ::testing::Test {
  void SetUp() override {
    state.dataDirectory.set(folder.path());
    state.platform = os::Platform(os::systemFileSystem(), clock, os::systemRandom());
    ASSERT_TRUE(state.dataFolder().write(datafiles::kCallbackIdKey, "cb"));
  }
  void TearDown() override { state.stopWorkers(); }
  bool repeatFileExists() const { return state.dataFolder().exists(datafiles::kRepeatFile); }
  // Once the clock has passed the worker's end it deletes the file; this waits for that.
  bool eventuallyGone() const {
    return testing::waitUntil([this] { return !repeatFileExists(); }, 20s);
  }

  testing::TempFolder folder;
  testing::ManualClock clock;
  PluginState state;
};

TEST_F(RepeatCleanupTest, DeletesTheRepeatFileWhenTheLifetimeIsOver) {
  restartRepeatCleanup(state.repeatContext());
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  clock.advance(289999ms);
  EXPECT_TRUE(repeatFileExists());
  clock.advance(1ms);
  EXPECT_TRUE(eventuallyGone());
  EXPECT_FALSE(state.repeatCleanup.running());
}

TEST_F(RepeatCleanupTest, ARestartCountsFromTheNewRegistration) {
  restartRepeatCleanup(state.repeatContext());
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  clock.advance(200s);
  restartRepeatCleanup(state.repeatContext());
  ASSERT_TRUE(clock.awaitWaitsBegun(2));
  clock.advance(200s);  // 400 s after the first start, 200 s after the second
  EXPECT_TRUE(repeatFileExists());
  clock.advance(90s);
  EXPECT_TRUE(eventuallyGone());
}

TEST_F(RepeatCleanupTest, AnEndedWorkerDeletesNothing) {
  restartRepeatCleanup(state.repeatContext());
  ASSERT_TRUE(clock.awaitWaitsBegun(1));
  state.repeatCleanup.stop();
  clock.advance(1h);
  EXPECT_TRUE(repeatFileExists());
}

}  // namespace
}  // namespace corvalin::monitor
