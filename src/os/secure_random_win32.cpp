#include <windows.h>
#include <ntsecapi.h>

#include <type_traits>

#include "os/platform.h"

namespace corvalin::os {

namespace {

class RtlGenRandomSource final : public SecureRandom {
 public:
  bool fill(void* buffer, size_t size) override {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
      const ULONG chunk = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
      if (!RtlGenRandom(p, chunk)) return false;
      p += chunk;
      size -= chunk;
    }
    return true;
  }
};

static_assert(std::is_trivially_destructible_v<RtlGenRandomSource>);
constinit RtlGenRandomSource source;

}  // namespace

SecureRandom& systemRandom() { return source; }

}  // namespace corvalin::os
