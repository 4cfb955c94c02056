#include "support/manual_clock.h"

namespace corvalin::testing {

ManualClock::ManualClock(os::LocalDateTime start, int64_t unixAtStart)
    : localStartSeconds_(os::daysFromCivil(start.year, start.month, start.day) * 86400 + start.hour * 3600 +
                         start.minute * 60 + start.second),
      unixAtStart_(unixAtStart) {}

os::LocalDateTime ManualClock::localNow() {
  const int64_t ms = elapsedMs_.load();
  os::LocalDateTime now = os::civilFromSeconds(localStartSeconds_ + ms / 1000);
  now.millisecond = static_cast<int>(ms % 1000);
  return now;
}

int64_t ManualClock::unixSeconds() { return unixAtStart_ + elapsedMs_.load() / 1000; }

std::chrono::milliseconds ManualClock::monotonicNow() { return std::chrono::milliseconds(elapsedMs_.load()); }

bool ManualClock::waitFor(os::StopToken& token, std::chrono::milliseconds duration) {
  const int64_t end = elapsedMs_.load() + duration.count();
  {
    os::MutexLock lock(mutex_);
    waiting_.insert(&token);
    ++begun_;
    waitingChanged_.notifyAll();
  }
  // advance() sets the time before it wakes the token, and wakes it under the token's lock,
  // so the time test inside await() cannot miss it.
  const bool completed = token.await([&] { return elapsedMs_.load() >= end; }, std::nullopt);
  {
    os::MutexLock lock(mutex_);
    waiting_.erase(waiting_.find(&token));
    waitingChanged_.notifyAll();
  }
  return completed;
}

void ManualClock::advance(std::chrono::milliseconds by) {
  os::MutexLock lock(mutex_);
  elapsedMs_ += by.count();
  for (os::StopToken* token : waiting_) token->wake();
}

size_t ManualClock::waiting() const {
  os::MutexLock lock(mutex_);
  return waiting_.size();
}

size_t ManualClock::waitsBegun() const {
  os::MutexLock lock(mutex_);
  return begun_;
}

bool ManualClock::awaitWaiting(size_t count, std::chrono::milliseconds timeout) const {
  // awaitState tests it under the lock.
  return awaitState([&]() NO_THREAD_SAFETY_ANALYSIS { return waiting_.size() >= count; }, timeout);
}

bool ManualClock::awaitWaitsBegun(size_t count, std::chrono::milliseconds timeout) const {
  return awaitState([&]() NO_THREAD_SAFETY_ANALYSIS { return begun_ >= count; }, timeout);
}

bool ManualClock::awaitState(const std::function<bool()>& holds, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  os::MutexLock lock(mutex_);
  while (!holds())
    if (!waitingChanged_.waitUntil(mutex_, deadline)) return holds();
  return true;
}

}  // namespace corvalin::testing
