// The OS seam: a thread of the plugin's own. On Windows a system thread (CreateThread), so
// that the POSIX emulation of the compiler's runtime is not involved; natively std::thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace corvalin::os {

class Thread {
 public:
  // Runs `body` on a new thread; nothing when the system cannot start one. An exception that
  // leaves `body` ends only the body: the process is never taken down by it.
  static std::unique_ptr<Thread> start(std::function<void()> body);

  // Waits until the body has returned. Not from the thread itself.
  void join();
  // Lets the thread run on by itself.
  void detach();
  bool joinable() const;
  bool isCurrent() const;

  // A thread neither joined nor detached is detached.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

 private:
  Thread() = default;
  struct Native;
  std::unique_ptr<Native> native_;
};

// The calling thread's identity, unique among the threads alive.
uint64_t currentThreadId();

}  // namespace corvalin::os
