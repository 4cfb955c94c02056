#include <pthread.h>

#include <system_error>
#include <thread>

#include "os/thread.h"

namespace corvalin::os {

struct Thread::Native {
  std::thread thread;
};

std::unique_ptr<Thread> Thread::start(std::function<void()> body) {
  std::unique_ptr<Thread> started(new Thread());
  started->native_ = std::make_unique<Native>();
  try {
    started->native_->thread = std::thread([body = std::move(body)] {
      try {
        body();
      } catch (...) {
        // The body's owner reports its own failures; nothing may unwind out of a thread.
      }
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return started;
}

void Thread::join() {
  if (native_->thread.joinable()) native_->thread.join();
}

void Thread::detach() {
  if (native_->thread.joinable()) native_->thread.detach();
}

bool Thread::joinable() const { return native_->thread.joinable(); }

bool Thread::isCurrent() const { return native_->thread.get_id() == std::this_thread::get_id(); }

Thread::~Thread() { detach(); }

uint64_t currentThreadId() { return static_cast<uint64_t>(pthread_self()); }

}  // namespace corvalin::os
