/*
 * A blocking first-in, first-out queue between the threads that make host calls and the runner
 * that takes them.
 */
#include "devhost/host_call.h"

namespace corvalin::devhost {

void HostCallQueue::push(HostCall call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  arrived_.notify_all();
}

std::optional<HostCall> HostCallQueue::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate covers spurious wakeups and lets a call already queued be taken even with a zero
  // timeout.
  if (!arrived_.wait_for(lock, timeout, [this] { return !calls_.empty(); })) return std::nullopt;
  HostCall call = std::move(calls_.front());
  calls_.pop_front();
  return call;
}

void HostCallQueue::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace corvalin::devhost
