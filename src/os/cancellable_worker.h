// The OS seam: a worker thread that can be ended but is never killed. Ending it wakes its
// wait; it then performs none of its remaining steps, and the ender joins it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace corvalin::os {

// What a worker's routine sees: a wait that returns early when the worker is ended.
class StopToken {
 public:
  // Waits up to `duration`; true when the full time passed, false when the worker was ended.
  bool waitFor(std::chrono::milliseconds duration);
  bool stopRequested() const;

 private:
  friend class CancellableWorker;
  void requestStop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

class CancellableWorker {
 public:
  using Routine = std::function<void(StopToken&)>;

  // Starts the routine on a new thread; nothing when the thread cannot be started.
  static std::unique_ptr<CancellableWorker> start(Routine routine);

  // Ends the worker: wakes its wait and joins it. Called from the worker's own thread it
  // only asks the routine to stop, since a thread cannot join itself.
  void stop();

  // True while the routine has not returned.
  bool running() const;

  // Destruction without stop() (the loader's detach path, where joining would deadlock)
  // asks the routine to stop and lets the thread go.
  ~CancellableWorker();

  CancellableWorker(const CancellableWorker&) = delete;
  CancellableWorker& operator=(const CancellableWorker&) = delete;

 private:
  CancellableWorker() = default;

  std::shared_ptr<StopToken> token_ = std::make_shared<StopToken>();
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace corvalin::os
