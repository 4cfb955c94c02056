#include "shell/export_gate.h"

namespace corvalin::shell {

bool ExportGate::enter() {
  os::MutexLock lock(mutex_);
  if (closed_) return false;
  ++inside_;
  return true;
}

void ExportGate::leave() {
  os::MutexLock lock(mutex_);
  if (--inside_ == 0) left_.notifyAll();
}

void ExportGate::closeAndDrain() {
  os::MutexLock lock(mutex_);
  closed_ = true;
  while (inside_ > 0) left_.wait(mutex_);
}

void ExportGate::open() {
  os::MutexLock lock(mutex_);
  closed_ = false;
}

}  // namespace corvalin::shell
