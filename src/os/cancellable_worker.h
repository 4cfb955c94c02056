// The OS seam: the one worker of the plugin. A thread that exists only while it has work,
// waits on the platform's clock between its turns, and is never killed: a wake (new work) or
// a stop cuts its wait short, a stopped worker takes no further turn, and the thread is
// joined outside every lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "os/mutex.h"
#include "os/platform.h"
#include "os/thread.h"

namespace corvalin::os {

// One wait on a clock, which a stop ends early.
class StopToken {
 public:
  explicit StopToken(Clock& clock) : clock_(&clock) {}
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  // Waits up to `duration`; true when the full time passed, false when the token was stopped.
  [[nodiscard]] bool waitFor(std::chrono::milliseconds duration) { return clock_->waitFor(*this, duration); }
  bool stopRequested() const EXCLUDES(mutex_);
  void requestStop() EXCLUDES(mutex_);

  // For clocks: blocks until the token is stopped, `done()` holds (tested under the token's
  // lock) or the `deadline` passes. True unless the token was stopped.
  bool await(const std::function<bool()>& done, std::optional<CondVar::TimePoint> deadline) EXCLUDES(mutex_);
  // For clocks: makes every await test `done()` again.
  void wake() EXCLUDES(mutex_);

 private:
  Clock* clock_;
  mutable Mutex mutex_;
  CondVar changed_;
  bool stop_ GUARDED_BY(mutex_) = false;
};

class CancellableWorker {
 public:
  // One turn of the work, on the worker's thread: how long to wait before the next turn, or
  // nothing when no work is left (the thread then ends; the next wake starts another). It
  // must not throw.
  using Turn = std::function<std::optional<std::chrono::milliseconds>()>;

  // Its waits are on the platform's clock as it is when the worker waits.
  CancellableWorker(const Platform& platform, Turn turn);
  // Never joins (at unload a join could deadlock the loader): a thread still running is asked
  // to end and let go, and keeps what it uses alive. stop() is the way to end it.
  ~CancellableWorker();
  CancellableWorker(const CancellableWorker&) = delete;
  CancellableWorker& operator=(const CancellableWorker&) = delete;

  // There is new work: the next turn comes at once, on the waiting thread or on a new one.
  // Nothing while stopped.
  void wake();
  // Closes the worker: no turn starts any more and a wait ends at once; returns without
  // waiting for a turn under way.
  void requestStop();
  // Closes it and waits until its thread has ended (a turn under way ends first); true then.
  // Called on the worker's own thread it lets the thread go instead, to end after its turn,
  // and returns false; the next stop from another thread waits for that thread too.
  bool stop();
  // Takes work again after a stop.
  void reopen();

  // True while a thread runs turns or waits between them.
  bool running() const;
  // True once no thread of it is left in its loop: none runs turns, and every thread let go
  // from inside has left.
  bool gone() const;
  // True on a thread of the worker that has not left its loop: the one that runs the turns,
  // also while a stop waits for it or has let it go.
  bool onWorkerThread() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace corvalin::os
