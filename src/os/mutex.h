// The OS seam: the lock and the condition variable that all of the plugin's threads use.
// On Windows they are the system's own slim reader/writer lock and condition variable, not
// the POSIX emulation that the compiler's standard library would bring: nothing of the
// plugin then waits inside that emulation, whose waits can miss a wake-up and whose locks a
// thread killed at process exit could leave held. Natively they are the standard ones.
#pragma once

#include <chrono>

#include "os/thread_annotations.h"

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

namespace corvalin::os {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE();
  void unlock() RELEASE();

 private:
  friend class CondVar;
#ifdef _WIN32
  void* srwLock_ = nullptr;  // an SRWLOCK: one pointer, null when unlocked
#else
  std::mutex mutex_;
#endif
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

class CondVar {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  // Releases `mutex` while waiting and holds it again on return. May return without a
  // notification: callers wait in a loop on their predicate.
  void wait(Mutex& mutex) REQUIRES(mutex);
  // The same, at the latest at `deadline`; false when the deadline had passed.
  bool waitUntil(Mutex& mutex, TimePoint deadline) REQUIRES(mutex);
  void notifyAll();

 private:
#ifdef _WIN32
  void* conditionVariable_ = nullptr;  // a CONDITION_VARIABLE: one pointer, null initially
#else
  std::condition_variable cv_;
#endif
};

}  // namespace corvalin::os
