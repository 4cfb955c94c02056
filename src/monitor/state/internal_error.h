// The barrier against exceptions: nothing the plugin throws may unwind into the host (through
// a stdcall export it would end the host's process) or out of a worker thread. What is caught
// is written once to the host's log, and the caller gets the described default.
#pragma once

#include <exception>
#include <string_view>

#include "gateway/host_gateway.h"

namespace corvalin::monitor {

// Writes "「Corvalin」内部错误：" + what to the host's log; itself never throws.
void reportInternalError(const gateway::HostGateway& gateway, std::string_view what) noexcept;

// Runs `body` and returns what it returns; when it throws, the exception is reported and
// `fallback` is returned instead.
template <typename Result, typename Body>
Result withErrorBarrier(const gateway::HostGateway& gateway, Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    reportInternalError(gateway, e.what());
  } catch (...) {
    reportInternalError(gateway, "unknown exception");
  }
  return fallback;
}

template <typename Body>
void withErrorBarrier(const gateway::HostGateway& gateway, Body&& body) noexcept {
  withErrorBarrier(gateway, 0, [&] {
    body();
    return 0;
  });
}

}  // namespace corvalin::monitor
