#include "os/cancellable_worker.h"

#include <atomic>
#include <system_error>

namespace corvalin::os {

bool StopToken::waitFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, duration, [this] { return stop_; });
}

bool StopToken::stopRequested() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void StopToken::requestStop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

std::unique_ptr<CancellableWorker> CancellableWorker::start(Routine routine) {
  std::unique_ptr<CancellableWorker> worker(new CancellableWorker());
  try {
    worker->thread_ = std::thread([token = worker->token_, finished = worker->finished_, r = std::move(routine)] {
      r(*token);
      finished->store(true);
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return worker;
}

void CancellableWorker::stop() {
  token_->requestStop();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

bool CancellableWorker::running() const { return !finished_->load(); }

CancellableWorker::~CancellableWorker() {
  token_->requestStop();
  if (thread_.joinable()) thread_.detach();
}

}  // namespace corvalin::os
