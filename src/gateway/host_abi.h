// How the plugin calls a host function: one machine word per argument and per result.
// The Win32 host's functions are stdcall with 32-bit words and the table holds their
// addresses' low 32 bits; the Linux host's use the C convention with pointer-sized words
// and the table holds the full address.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define CORVALIN_HOST_CALL __stdcall
#else
#define CORVALIN_HOST_CALL
#endif

namespace corvalin::gateway {

using HostWord = std::uintptr_t;

#ifdef _WIN32
static_assert(sizeof(HostWord) == 4, "the Win32 host passes 32-bit words");
#endif

// The most arguments any host operation takes (发送群缩略图ark).
inline constexpr std::size_t kMaxHostArguments = 8;

}  // namespace corvalin::gateway
