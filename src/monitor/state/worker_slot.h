// The handle of a tracked worker (at most one at a time): starting a new one ends the one
// before it, under one lock, so two threads replacing it never leave two running.
#pragma once

#include <memory>
#include <mutex>

#include "os/cancellable_worker.h"

namespace corvalin::monitor {

class WorkerSlot {
 public:
  // Ends the running worker (its pending action never happens), then starts `routine`.
  void replace(os::CancellableWorker::Routine routine) {
    std::lock_guard lock(mutex_);
    if (worker_) worker_->stop();
    worker_ = os::CancellableWorker::start(std::move(routine));
  }
  // Ends the running worker, if any.
  void stop() {
    std::lock_guard lock(mutex_);
    if (worker_) worker_->stop();
    worker_.reset();
  }
  bool running() const {
    std::lock_guard lock(mutex_);
    return worker_ && worker_->running();
  }

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<os::CancellableWorker> worker_;
};

}  // namespace corvalin::monitor
