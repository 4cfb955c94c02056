// The actions the step table runs, one per step, grouped by what they work on. Each gets
// its step's checked arguments with their values bound.
#pragma once

#include <span>

#include "devhost/scenario.h"

namespace corvalin::devhost {

class StepContext;
using Args = std::span<const StepArgument>;

// The plugin's exports (input_steps.cpp).
bool runFriend(StepContext& c, Args a);
bool runGroup(StepContext& c, Args a);
bool runGuild(StepContext& c, Args a);
bool runEvent(StepContext& c, Args a);
bool runStart(StepContext& c, Args a);
bool runRestart(StepContext& c, Args a);
bool runEnable(StepContext& c, Args a);
bool runDisable(StepContext& c, Args a);
bool runSetting(StepContext& c, Args a);

// What the plugin did or said (expectation_steps.cpp).
bool runExpect(StepContext& c, Args a);
bool runRefused(StepContext& c, Args a);
bool runDelivered(StepContext& c, Args a);
bool runQuiet(StepContext& c, Args a);
bool runReturned(StepContext& c, Args a);
bool runPlugin(StepContext& c, Args a);

// The data folder (data_steps.cpp).
bool runFile(StepContext& c, Args a);
bool runExists(StepContext& c, Args a);
bool runAbsent(StepContext& c, Args a);
bool runWrite(StepContext& c, Args a);
bool runShow(StepContext& c, Args a);

// The host's behaviour (host_steps.cpp).
bool runHostRateLimit(StepContext& c, Args a);
bool runHostRateLimitFor(StepContext& c, Args a);
bool runHostRateLimitTarget(StepContext& c, Args a);
bool runHostRateLimitOff(StepContext& c, Args a);
bool runHostDelay(StepContext& c, Args a);
bool runHostWithout(StepContext& c, Args a);
bool runHostWith(StepContext& c, Args a);

// Time, names and words (narration_steps.cpp).
bool runWait(StepContext& c, Args a);
bool runLet(StepContext& c, Args a);
bool runSay(StepContext& c, Args a);

}  // namespace corvalin::devhost
