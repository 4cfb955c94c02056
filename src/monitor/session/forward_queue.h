// Where forwards from many host threads meet: each is numbered in the order it arrives and
// its send claimed in the order of the numbers, so that each chat receives the numbers in
// order; and the forwards that come while others are being served are served together, their
// registry lines written with one append.
//
// One thread serves at a time. A forward that finds another thread serving waits; the next
// thread to serve takes every forward waiting then as one batch. The registry's file I/O is
// so paid once a batch: paid once a forward under one lock, it kept 32 host threads at 0.6 of
// one thread's rate, the lock passing from thread to thread.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/session/session_file.h"
#include "os/mutex.h"

namespace corvalin::monitor {

struct PendingForward {
  const ChatMessage& message;
  const SessionRecord& session;        // where it goes
  std::optional<Outbox::Claim> claim;  // its send, once served
};

class ForwardQueue {
 public:
  using Serve = std::function<void(const std::vector<PendingForward*>&)>;

  // Serves `forward` together with the forwards waiting with it, in the order they came, on
  // this thread or on the one serving when it came; returns once it is served. What `serve`
  // throws is thrown to the caller of every forward of its batch.
  void run(PendingForward& forward, const Serve& serve) EXCLUDES(mutex_);

  // Forwards waiting for the thread that serves: what a test waits for to hold a batch open.
  size_t waiting() const EXCLUDES(mutex_);

 private:
  struct Waiter {
    PendingForward* forward;
    std::exception_ptr error;
    bool served = false;
  };

  mutable os::Mutex mutex_;
  os::CondVar served_;
  std::vector<Waiter*> waiting_ GUARDED_BY(mutex_);
  bool serving_ GUARDED_BY(mutex_) = false;
};

}  // namespace corvalin::monitor
