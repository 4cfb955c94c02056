// The handle of a tracked worker (at most one at a time). Starting a new one ends the one
// before it first, under one lock, so two threads replacing it never leave two running; the
// ended worker is never waited for there (it may be inside a slow host call, and host
// threads queue on this lock), only by join().
#pragma once

#include <memory>
#include <vector>

#include "os/cancellable_worker.h"
#include "os/mutex.h"

namespace corvalin::monitor {

class WorkerSlot {
 public:
  // Ends the running worker (its pending action never happens), then starts `routine`.
  void replace(os::Clock& clock, os::CancellableWorker::Routine routine) EXCLUDES(mutex_);
  // Ends the running worker, if any, without waiting for it.
  void end() EXCLUDES(mutex_);
  // Ends the running worker and waits until it and every worker ended before have returned.
  void join() EXCLUDES(mutex_);
  bool running() const EXCLUDES(mutex_);

 private:
  // Asks the worker to stop and keeps it until it has returned; joins those that have.
  void retire(std::unique_ptr<os::CancellableWorker> worker) REQUIRES(mutex_);

  mutable os::Mutex mutex_;
  std::unique_ptr<os::CancellableWorker> worker_ GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<os::CancellableWorker>> ended_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
