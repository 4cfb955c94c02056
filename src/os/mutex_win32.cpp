#include <windows.h>

#include "os/mutex.h"

namespace corvalin::os {

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK srw(void*& word) { return reinterpret_cast<PSRWLOCK>(&word); }
PCONDITION_VARIABLE cv(void*& word) { return reinterpret_cast<PCONDITION_VARIABLE>(&word); }

}  // namespace

void Mutex::lock() { AcquireSRWLockExclusive(srw(srwLock_)); }

void Mutex::unlock() { ReleaseSRWLockExclusive(srw(srwLock_)); }

void CondVar::wait(Mutex& mutex) {
  SleepConditionVariableSRW(cv(conditionVariable_), srw(mutex.srwLock_), INFINITE, 0);
}

bool CondVar::waitUntil(Mutex& mutex, TimePoint deadline) {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  if (now >= deadline) return false;
  // Whole milliseconds, rounded up so that a wait never ends before its deadline; capped below
  // INFINITE.
  const auto left = duration_cast<milliseconds>(deadline - now + microseconds(999)).count();
  const DWORD ms = left >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(left);
  SleepConditionVariableSRW(cv(conditionVariable_), srw(mutex.srwLock_), ms, 0);
  return steady_clock::now() < deadline;
}

void CondVar::notifyAll() { WakeAllConditionVariable(cv(conditionVariable_)); }

}  // namespace corvalin::os
