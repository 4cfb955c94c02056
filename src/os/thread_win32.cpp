#include <windows.h>

#include "os/thread.h"

namespace corvalin::os {

struct Thread::Native {
  HANDLE handle = nullptr;
  DWORD id = 0;
};

namespace {

DWORD WINAPI runBody(void* parameter) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
  try {
    (*body)();
  } catch (...) {
    // The body's owner reports its own failures; nothing may unwind out of a thread.
  }
  return 0;
}

}  // namespace

std::unique_ptr<Thread> Thread::start(std::function<void()> body) {
  std::unique_ptr<Thread> started(new Thread());
  started->native_ = std::make_unique<Native>();
  auto* parameter = new std::function<void()>(std::move(body));
  started->native_->handle = CreateThread(nullptr, 0, &runBody, parameter, 0, &started->native_->id);
  if (!started->native_->handle) {
    delete parameter;
    return nullptr;
  }
  return started;
}

void Thread::join() {
  if (!native_->handle) return;
  WaitForSingleObject(native_->handle, INFINITE);
  CloseHandle(native_->handle);
  native_->handle = nullptr;
}

void Thread::detach() {
  if (!native_->handle) return;
  CloseHandle(native_->handle);
  native_->handle = nullptr;
}

bool Thread::joinable() const { return native_->handle != nullptr; }

bool Thread::isCurrent() const { return native_->id == GetCurrentThreadId(); }

Thread::~Thread() { detach(); }

uint64_t currentThreadId() { return GetCurrentThreadId(); }

}  // namespace corvalin::os
