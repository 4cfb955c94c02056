// A clock for tests that moves only when the test advances it. Waits on it complete when the
// time reaches their end, so workers that wait minutes are tested without sleeping: the test
// waits until the worker is inside its wait, then advances past it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>

#include "os/cancellable_worker.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::testing {

class ManualClock final : public os::Clock {
 public:
  // The clock starts at `start` local time, `unixAtStart` seconds after 1970 (UTC).
  explicit ManualClock(os::LocalDateTime start = {2025, 2, 20, 15, 6, 11, 0}, int64_t unixAtStart = 1740035171);

  os::LocalDateTime localNow() override;
  int64_t unixSeconds() override;
  std::chrono::milliseconds monotonicNow() override;
  bool waitFor(os::StopToken& token, std::chrono::milliseconds duration) override;

  // Moves the time on; every wait whose end it reaches completes.
  void advance(std::chrono::milliseconds by);
  // The waits in progress.
  size_t waiting() const;
  // The waits begun since the clock was made.
  size_t waitsBegun() const;
  // Blocks until at least `count` waits are in progress, or `timeout` (real time) passed.
  bool awaitWaiting(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Blocks until at least `count` waits have begun since the clock was made (a worker that
  // replaced another is inside its wait once the count has grown by one).
  bool awaitWaitsBegun(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  // `holds` is tested under the clock's lock.
  bool awaitState(const std::function<bool()>& holds, std::chrono::milliseconds timeout) const EXCLUDES(mutex_);

  const int64_t localStartSeconds_;
  const int64_t unixAtStart_;
  std::atomic<int64_t> elapsedMs_{0};

  mutable os::Mutex mutex_;
  mutable os::CondVar waitingChanged_;
  std::multiset<os::StopToken*> waiting_ GUARDED_BY(mutex_);
  size_t begun_ GUARDED_BY(mutex_) = 0;
};

}  // namespace corvalin::testing
