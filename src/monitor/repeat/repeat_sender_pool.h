// The threads that send repetitions: a small bounded set shared by every repeat command.
// Tasks queue up and run in order of submission on at most `maxSenders` threads at once;
// a thread exists only while there is work, so an idle plugin holds none.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "os/cancellable_worker.h"

namespace corvalin::monitor {

// A repeat command starts at most this many senders at once, whatever its count.
inline constexpr size_t kMaxRepeatSenders = 8;

class RepeatSenderPool {
 public:
  // A task waits only through the token, so that stop() ends it at its next wait.
  using Task = std::function<void(os::StopToken&)>;

  explicit RepeatSenderPool(size_t maxSenders = kMaxRepeatSenders);
  // Never joins: at unload a join could deadlock the loader. stop() has ended the senders.
  ~RepeatSenderPool();
  RepeatSenderPool(const RepeatSenderPool&) = delete;
  RepeatSenderPool& operator=(const RepeatSenderPool&) = delete;

  // Queues `times` runs of `task`; nothing for a count below 1. The senders wait on `clock`.
  void submit(os::Clock& clock, Task task, int times);

  // Drops every queued run and asks the running ones to end, without waiting for them.
  void requestStop();
  // Drops every queued run, ends the running ones and joins their threads. The pool takes
  // new work afterwards.
  void stop();

  // Threads started and not yet joined (some may be on their way out).
  size_t senderCount() const;
  // True when no run is queued or running.
  bool idle() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace corvalin::monitor
