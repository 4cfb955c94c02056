#include "monitor/state/internal_error.h"

#include <string>
#include <tuple>

namespace corvalin::monitor {

void reportInternalError(const gateway::HostGateway& gateway, std::string_view what) noexcept {
  try {
    std::ignore = gateway.writeLog("「Corvalin」内部错误：" + std::string(what));
  } catch (...) {
    // Out of memory even for the line: there is nobody left to tell.
  }
}

}  // namespace corvalin::monitor
