#include "monitor/state/worker_slot.h"

#include <algorithm>

namespace corvalin::monitor {

void WorkerSlot::retire(std::unique_ptr<os::CancellableWorker> worker) {
  std::erase_if(ended_, [](const std::unique_ptr<os::CancellableWorker>& w) {
    if (w->running()) return false;
    w->join();
    return true;
  });
  if (!worker) return;
  worker->requestStop();
  ended_.push_back(std::move(worker));
}

void WorkerSlot::replace(os::Clock& clock, os::CancellableWorker::Routine routine) {
  os::MutexLock lock(mutex_);
  retire(std::move(worker_));
  worker_ = os::CancellableWorker::start(clock, std::move(routine));
}

void WorkerSlot::end() {
  os::MutexLock lock(mutex_);
  retire(std::move(worker_));
}

void WorkerSlot::join() {
  std::vector<std::unique_ptr<os::CancellableWorker>> ending;
  {
    os::MutexLock lock(mutex_);
    retire(std::move(worker_));
    ending.swap(ended_);
  }
  for (auto& worker : ending) worker->join();
}

bool WorkerSlot::running() const {
  os::MutexLock lock(mutex_);
  return worker_ && worker_->running();
}

}  // namespace corvalin::monitor
