#include "shell/export_gate.h"

#include <algorithm>

#include "os/thread.h"

namespace corvalin::shell {

bool ExportGate::enter() {
  const uint64_t thread = os::currentThreadId();
  os::MutexLock lock(mutex_);
  if (closed_) return false;
  inside_.push_back(thread);
  return true;
}

void ExportGate::leave() {
  const uint64_t thread = os::currentThreadId();
  os::MutexLock lock(mutex_);
  inside_.erase(std::find(inside_.begin(), inside_.end(), thread));
  left_.notifyAll();
}

size_t ExportGate::othersInside(uint64_t thread) const {
  return inside_.size() - static_cast<size_t>(std::count(inside_.begin(), inside_.end(), thread));
}

void ExportGate::closeAndDrain() {
  const uint64_t thread = os::currentThreadId();
  os::MutexLock lock(mutex_);
  closed_ = true;
  while (othersInside(thread) > 0) left_.wait(mutex_);
}

bool ExportGate::closedAndEmpty() const {
  os::MutexLock lock(mutex_);
  return closed_ && inside_.empty();
}

void ExportGate::open() {
  os::MutexLock lock(mutex_);
  closed_ = false;
}

}  // namespace corvalin::shell
