// The one place that turns a host address into a call.
#pragma once

#include <span>

#include "gateway/host_abi.h"

namespace corvalin::gateway {

// Calls the host function at a nonzero address with the words as its arguments, in order,
// and returns its result word. At most kMaxHostArguments words; the host guarantees that
// the function takes exactly that many.
HostWord invokeHost(HostWord address, std::span<const HostWord> arguments);

}  // namespace corvalin::gateway
