#include "os/countdown.h"

#include <algorithm>
#include <utility>

namespace corvalin::os {

Countdown::Countdown(const Platform& platform, Action action)
    : platform_(platform), action_(std::move(action)), worker_(platform, [this] { return turn(); }) {}

void Countdown::restart(std::chrono::milliseconds duration) {
  {
    MutexLock lock(mutex_);
    deadline_ = platform_.clock().monotonicNow() + duration;
    ++generation_;
  }
  worker_.wake();
}

void Countdown::cancel() {
  forget();
  worker_.wake();  // a waiting thread finds nothing left and ends
}

std::optional<std::chrono::milliseconds> Countdown::remaining() const {
  MutexLock lock(mutex_);
  if (!deadline_) return std::nullopt;
  return std::max(std::chrono::milliseconds(0), *deadline_ - platform_.clock().monotonicNow());
}

bool Countdown::running() const {
  MutexLock lock(mutex_);
  return deadline_.has_value();
}

void Countdown::requestStop() {
  forget();
  worker_.requestStop();
}

bool Countdown::stop() {
  forget();
  return worker_.stop();
}

void Countdown::reopen() { worker_.reopen(); }

void Countdown::forget() {
  MutexLock lock(mutex_);
  deadline_.reset();
  ++generation_;
}

std::optional<std::chrono::milliseconds> Countdown::turn() {
  uint64_t firing = 0;
  {
    MutexLock lock(mutex_);
    if (!deadline_) return std::nullopt;
    const std::chrono::milliseconds now = platform_.clock().monotonicNow();
    if (now < *deadline_) return *deadline_ - now;
    firing = generation_;
  }
  action_([this, firing] {
    MutexLock lock(mutex_);
    return generation_ != firing;
  });
  MutexLock lock(mutex_);
  if (generation_ == firing) deadline_.reset();
  // A restart during the action has woken the worker: its next turn waits for the new deadline.
  return std::nullopt;
}

}  // namespace corvalin::os
