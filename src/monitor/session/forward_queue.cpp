#include "monitor/session/forward_queue.h"

namespace corvalin::monitor {

void ForwardQueue::run(PendingForward& forward, const Serve& serve) {
  Waiter mine{&forward, nullptr};
  std::vector<Waiter*> batch;
  {
    os::MutexLock lock(mutex_);
    waiting_.push_back(&mine);
    while (serving_ && !mine.served) served_.wait(mutex_);
    if (!mine.served) {
      // Nobody serving: this thread serves every forward waiting, its own among them.
      serving_ = true;
      batch.swap(waiting_);
    }
  }
  if (!batch.empty()) {
    std::vector<PendingForward*> forwards;
    forwards.reserve(batch.size());
    for (Waiter* waiter : batch) forwards.push_back(waiter->forward);
    std::exception_ptr error;
    try {
      serve(forwards);
    } catch (...) {
      error = std::current_exception();
    }
    {
      os::MutexLock lock(mutex_);
      for (Waiter* waiter : batch) {
        waiter->served = true;
        waiter->error = error;
      }
      serving_ = false;
    }
    // The batch's callers go on; of the forwards that came meanwhile, one serves next.
    served_.notifyAll();
  }
  if (mine.error) std::rethrow_exception(mine.error);
}

size_t ForwardQueue::waiting() const {
  os::MutexLock lock(mutex_);
  return waiting_.size();
}

}  // namespace corvalin::monitor
