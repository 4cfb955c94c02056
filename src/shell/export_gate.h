// The door every export passes: Uninit closes it, so that a call that enters afterwards
// returns its default at once, and waits until the calls already inside have left; only then
// are the workers stopped, so no handler can start a worker after they were. Init opens it
// again. Uninit called from inside an export (a host function that calls it before it
// returns) does not wait for the calls of its own thread: they are the call it is in.
#pragma once

#include <cstdint>
#include <vector>

#include "os/mutex.h"

namespace corvalin::shell {

class ExportGate {
 public:
  // Holds a place inside while it lives; tests true when the call may go on.
  class Pass {
   public:
    explicit Pass(ExportGate& gate) : gate_(gate), admitted_(gate.enter()) {}
    ~Pass() {
      if (admitted_) gate_.leave();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    explicit operator bool() const { return admitted_; }

   private:
    ExportGate& gate_;
    const bool admitted_;
  };

  // Closes the door and waits until every call inside has left, but those of the calling
  // thread. Nothing enters meanwhile.
  void closeAndDrain() EXCLUDES(mutex_);
  void open() EXCLUDES(mutex_);
  // Closed, and no call inside.
  bool closedAndEmpty() const EXCLUDES(mutex_);

 private:
  bool enter() EXCLUDES(mutex_);
  void leave() EXCLUDES(mutex_);
  size_t othersInside(uint64_t thread) const REQUIRES(mutex_);

  mutable os::Mutex mutex_;
  os::CondVar left_;
  bool closed_ GUARDED_BY(mutex_) = false;
  std::vector<uint64_t> inside_ GUARDED_BY(mutex_);  // the thread of each call inside
};

}  // namespace corvalin::shell
