// The OS seam: a deadline on the platform's clock and what happens when it passes, on the
// one worker primitive. The action runs once on the worker's thread; restarting moves the
// deadline, cancelling removes it, and a thread exists only while a deadline is set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "os/cancellable_worker.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::os {

// Stopped before it is destroyed: its thread uses it.
class Countdown {
 public:
  // What runs when the deadline passes. `superseded()` turns true once the countdown was
  // restarted, cancelled or stopped after the action began, so that it can leave undone what
  // a newer deadline owns.
  using Action = std::function<void(const std::function<bool()>& superseded)>;

  // On the platform's clock as it is when the countdown is used.
  Countdown(const Platform& platform, Action action);
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  // The deadline is `duration` from now, replacing any earlier one.
  void restart(std::chrono::milliseconds duration) EXCLUDES(mutex_);
  // No deadline: the action does not run.
  void cancel() EXCLUDES(mutex_);
  // The time left, never below 0; nothing when no deadline is set. An action under way
  // counts as its deadline reached.
  std::optional<std::chrono::milliseconds> remaining() const EXCLUDES(mutex_);
  // True while a deadline is set (its action may be under way).
  bool running() const EXCLUDES(mutex_);

  // Cancels and closes the worker; returns without waiting.
  void requestStop() EXCLUDES(mutex_);
  // Cancels, closes the worker and waits for its thread (an action under way ends first);
  // false when called from the action itself, which then ends after it.
  bool stop() EXCLUDES(mutex_);
  // Takes deadlines again after a stop.
  void reopen();
  // No thread of its worker is left running.
  bool gone() const { return worker_.gone(); }
  // True on the thread that runs its action.
  bool onWorkerThread() const { return worker_.onWorkerThread(); }

 private:
  std::optional<std::chrono::milliseconds> turn() EXCLUDES(mutex_);
  void forget() EXCLUDES(mutex_);

  const Platform& platform_;
  const Action action_;
  mutable Mutex mutex_;
  std::optional<std::chrono::milliseconds> deadline_ GUARDED_BY(mutex_);  // on the monotonic time
  uint64_t generation_ GUARDED_BY(mutex_) = 0;                            // grows with every restart, cancel and stop
  CancellableWorker worker_;                                              // last: its thread uses the members above
};

}  // namespace corvalin::os
