// The OS seam: a worker thread that can be ended but is never killed. Ending it wakes its
// wait; it then performs none of its remaining steps, and the ender joins it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "os/mutex.h"
#include "os/platform.h"
#include "os/thread.h"

namespace corvalin::os {

// What a worker's routine sees: waits on the worker's clock that end early when the worker
// is ended.
class StopToken {
 public:
  explicit StopToken(Clock& clock) : clock_(&clock) {}
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  // Waits up to `duration`; true when the full time passed, false when the worker was ended.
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
  using Routine = std::function<void(StopToken&)>;

  // Starts the routine on a new thread, its waits on `clock`; nothing when the thread cannot
  // be started.
  static std::unique_ptr<CancellableWorker> start(Clock& clock, Routine routine);

  // Asks the routine to end: its wait returns at once. Does not wait for it.
  void requestStop();
  // Waits until the routine has returned. Called from the worker's own thread it lets the
  // thread go instead, since a thread cannot join itself.
  void join();
  // Both: ends the worker.
  void stop() {
    requestStop();
    join();
  }

  // True while the routine has not returned.
  bool running() const;

  // Destruction without join() (the loader's detach path, where joining would deadlock)
  // asks the routine to stop and lets the thread go.
  ~CancellableWorker();

  CancellableWorker(const CancellableWorker&) = delete;
  CancellableWorker& operator=(const CancellableWorker&) = delete;

 private:
  CancellableWorker() = default;

  std::shared_ptr<StopToken> token_;
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<Thread> thread_;
};

}  // namespace corvalin::os
