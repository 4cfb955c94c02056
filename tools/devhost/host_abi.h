// How the dev host's functions meet the plugin: one machine word per argument and per
// result. On Win32 that is the 32-bit stdcall convention the host framework uses; natively
// the C convention with uintptr_t words, whose addresses the table gives as decimal 64-bit
// integers.
#pragma once

#include <cstdint>

#include "shell/plugin_abi.h"

namespace corvalin::devhost {

using Word = uintptr_t;

#define DEVHOST_CALL CORVALIN_CALL

}  // namespace corvalin::devhost
