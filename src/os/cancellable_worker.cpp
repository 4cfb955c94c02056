#include "os/cancellable_worker.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace corvalin::os {

bool StopToken::stopRequested() const {
  MutexLock lock(mutex_);
  return stop_;
}

void StopToken::requestStop() {
  MutexLock lock(mutex_);
  stop_ = true;
  changed_.notifyAll();
}

bool StopToken::await(const std::function<bool()>& done, std::optional<CondVar::TimePoint> deadline) {
  MutexLock lock(mutex_);
  while (!stop_ && !done()) {
    if (!deadline) {
      changed_.wait(mutex_);
    } else if (!changed_.waitUntil(mutex_, *deadline)) {
      break;
    }
  }
  return !stop_;
}

void StopToken::wake() {
  MutexLock lock(mutex_);
  changed_.notifyAll();
}

// Shared with the thread, so that a thread let go by the destructor uses nothing freed.
struct CancellableWorker::Core : std::enable_shared_from_this<CancellableWorker::Core> {
  Core(const Platform& p, Turn t) : platform(p), turn(std::move(t)) {}

  // The thread's life: turns and waits while it is the worker's current thread (`mine` is
  // the generation it was started in) and the worker is open.
  // The thread decides to leave and says so under one lock, so that a wake in between is
  // never taken by a thread on its way out.
  void loop(uint64_t mine) EXCLUDES(mutex) {
    {
      MutexLock lock(mutex);
      inLoop.push_back(currentThreadId());
    }
    for (;;) {
      {
        MutexLock lock(mutex);
        if (closed || generation != mine) return leave(mine);
        woken = false;
      }
      std::optional<std::chrono::milliseconds> wait;
      try {
        wait = turn();
      } catch (...) {
        MutexLock lock(mutex);
        leave(mine);
        throw;
      }
      StopToken nap(platform.clock());
      {
        MutexLock lock(mutex);
        if (closed || generation != mine) return leave(mine);
        if (woken) continue;
        if (!wait) return leave(mine);
        napping = &nap;
      }
      std::ignore = nap.waitFor(*wait);
      MutexLock lock(mutex);
      napping = nullptr;
    }
  }

  // A thread let go that no stop has taken to join lets itself go for good as it leaves.
  void leave(uint64_t mine) REQUIRES(mutex) {
    std::erase(inLoop, currentThreadId());
    if (generation == mine) {
      active = false;
      return;
    }
    for (auto it = letGo.begin(); it != letGo.end(); ++it) {
      if (!(*it)->isCurrent()) continue;
      (*it)->detach();
      letGo.erase(it);
      return;
    }
  }

  void cutWait() REQUIRES(mutex) {
    if (napping) napping->requestStop();
  }

  const Platform& platform;
  const Turn turn;
  mutable Mutex mutex;
  std::unique_ptr<Thread> thread GUARDED_BY(mutex);              // the thread started last, until joined
  std::vector<std::unique_ptr<Thread>> letGo GUARDED_BY(mutex);  // stopped from inside, not yet joined
  // Grows when a thread is let go unjoined: that thread then takes no further turn.
  uint64_t generation GUARDED_BY(mutex) = 0;
  bool active GUARDED_BY(mutex) = false;  // the current thread runs its loop
  // Every thread of the worker inside its loop, also one that a stop is joining or let go.
  std::vector<uint64_t> inLoop GUARDED_BY(mutex);
  bool woken GUARDED_BY(mutex) = false;  // work arrived since the current turn began
  bool closed GUARDED_BY(mutex) = false;
  StopToken* napping GUARDED_BY(mutex) = nullptr;  // the wait between turns
};

CancellableWorker::CancellableWorker(const Platform& platform, Turn turn)
    : core_(std::make_shared<Core>(platform, std::move(turn))) {}

CancellableWorker::~CancellableWorker() {
  MutexLock lock(core_->mutex);
  core_->closed = true;
  core_->cutWait();
  ++core_->generation;
  core_->active = false;
  if (core_->thread) core_->thread->detach();
  for (auto& thread : core_->letGo) thread->detach();
}

void CancellableWorker::wake() {
  std::unique_ptr<Thread> ended;
  {
    MutexLock lock(core_->mutex);
    if (core_->closed) return;
    core_->woken = true;
    if (core_->active) {
      core_->cutWait();
      return;
    }
    // The thread before has left its loop: it is joined below, outside the lock.
    ended = std::move(core_->thread);
    const uint64_t mine = core_->generation;
    core_->thread = Thread::start([core = core_->shared_from_this(), mine] { core->loop(mine); });
    core_->active = core_->thread != nullptr;
  }
  if (ended) ended->join();
}

void CancellableWorker::requestStop() {
  MutexLock lock(core_->mutex);
  core_->closed = true;
  core_->cutWait();
}

bool CancellableWorker::stop() {
  std::vector<std::unique_ptr<Thread>> ending;
  {
    MutexLock lock(core_->mutex);
    core_->closed = true;
    core_->cutWait();
    std::unique_ptr<Thread> current = std::move(core_->thread);
    if (current && current->isCurrent()) {
      // A thread cannot join itself: it is let go, ends after the turn it is in, and the next
      // stop from another thread joins it.
      ++core_->generation;
      core_->active = false;
      core_->letGo.push_back(std::move(current));
      return false;
    }
    if (current) ending.push_back(std::move(current));
    for (auto& thread : core_->letGo) {
      if (!thread->isCurrent()) ending.push_back(std::move(thread));
    }
    std::erase(core_->letGo, nullptr);
  }
  for (auto& thread : ending) thread->join();
  return true;
}

void CancellableWorker::reopen() {
  MutexLock lock(core_->mutex);
  core_->closed = false;
}

bool CancellableWorker::running() const {
  MutexLock lock(core_->mutex);
  return core_->active;
}

bool CancellableWorker::gone() const {
  MutexLock lock(core_->mutex);
  return !core_->active && core_->letGo.empty();
}

bool CancellableWorker::onWorkerThread() const {
  MutexLock lock(core_->mutex);
  return std::ranges::find(core_->inLoop, currentThreadId()) != core_->inLoop.end();
}

}  // namespace corvalin::os
