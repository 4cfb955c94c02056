#include <chrono>
#include <ctime>
#include <type_traits>

#include "os/cancellable_worker.h"
#include "os/platform.h"

namespace corvalin::os {

namespace {

class SystemClock final : public Clock {
 public:
  LocalDateTime localNow() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
  }

  int64_t unixSeconds() override {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }

  std::chrono::milliseconds monotonicNow() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
  }

  bool waitFor(StopToken& token, std::chrono::milliseconds duration) override {
    return token.await([] { return false; }, std::chrono::steady_clock::now() + duration);
  }
};

static_assert(std::is_trivially_destructible_v<SystemClock>);
constinit SystemClock systemClockInstance;

}  // namespace

Clock& systemClock() { return systemClockInstance; }

}  // namespace corvalin::os
