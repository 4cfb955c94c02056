#include "os/mutex.h"

namespace corvalin::os {

void Mutex::lock() { mutex_.lock(); }

void Mutex::unlock() { mutex_.unlock(); }

// The caller holds the mutex; the standard condition variable wants it as a unique_lock.
void CondVar::wait(Mutex& mutex) {
  std::unique_lock lock(mutex.mutex_, std::adopt_lock);
  cv_.wait(lock);
  lock.release();
}

bool CondVar::waitUntil(Mutex& mutex, TimePoint deadline) {
  std::unique_lock lock(mutex.mutex_, std::adopt_lock);
  cv_.wait_until(lock, deadline);
  lock.release();
  return std::chrono::steady_clock::now() < deadline;
}

void CondVar::notifyAll() { cv_.notify_all(); }

}  // namespace corvalin::os
