#include <sys/random.h>

#include <cerrno>
#include <type_traits>

#include "os/platform.h"

namespace corvalin::os {

namespace {

class GetrandomSource final : public SecureRandom {
 public:
  bool fill(void* buffer, size_t size) override {
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
      const ssize_t n = ::getrandom(p, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
};

static_assert(std::is_trivially_destructible_v<GetrandomSource>);
constinit GetrandomSource source;

}  // namespace

SecureRandom& systemRandom() { return source; }

}  // namespace corvalin::os
