#include "os/cancellable_worker.h"

namespace corvalin::os {

bool StopToken::stopRequested() const {
  MutexLock lock(mutex_);
  return stop_;
}

void StopToken::requestStop() {
  MutexLock lock(mutex_);
  stop_ = true;
  changed_.notifyAll();
}

bool StopToken::await(const std::function<bool()>& done, std::optional<CondVar::TimePoint> deadline) {
  MutexLock lock(mutex_);
  while (!stop_ && !done()) {
    if (!deadline) {
      changed_.wait(mutex_);
    } else if (!changed_.waitUntil(mutex_, *deadline)) {
      break;
    }
  }
  return !stop_;
}

void StopToken::wake() {
  MutexLock lock(mutex_);
  changed_.notifyAll();
}

std::unique_ptr<CancellableWorker> CancellableWorker::start(Clock& clock, Routine routine) {
  std::unique_ptr<CancellableWorker> worker(new CancellableWorker());
  worker->token_ = std::make_shared<StopToken>(clock);
  worker->thread_ = Thread::start([token = worker->token_, finished = worker->finished_, r = std::move(routine)] {
    // Finished also when the routine throws (the thread swallows what it throws).
    struct MarkFinished {
      std::atomic<bool>& finished;
      ~MarkFinished() { finished.store(true); }
    } mark{*finished};
    r(*token);
  });
  if (!worker->thread_) return nullptr;
  return worker;
}

void CancellableWorker::requestStop() { token_->requestStop(); }

void CancellableWorker::join() {
  if (!thread_->joinable()) return;
  if (thread_->isCurrent()) {
    thread_->detach();
    return;
  }
  thread_->join();
}

bool CancellableWorker::running() const { return !finished_->load(); }

CancellableWorker::~CancellableWorker() {
  token_->requestStop();
  thread_->detach();
}

}  // namespace corvalin::os
