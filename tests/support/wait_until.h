// Tests of threads wait for what they check, never for a fixed time: this polls a condition
// until it holds or a real-time timeout, which only a failing test reaches, has passed.
#pragma once

#include <chrono>
#include <functional>

namespace corvalin::testing {

// True once `condition` holds; false when `timeout` passed first.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace corvalin::testing
