#include "monitor/repeat/repeat_sender_pool.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace corvalin::monitor {

struct RepeatSenderPool::Core {
  struct Queued {
    std::shared_ptr<const Task> task;
    int remaining;
  };
  struct Sender {
    std::unique_ptr<os::CancellableWorker> worker;
    // Set under `mutex` once the sender has found no work and is returning.
    std::shared_ptr<bool> leaving;
  };

  explicit Core(size_t max) : maxSenders(max == 0 ? 1 : max) {}

  // A sender's loop: takes runs until the queue is empty or the sender is ended.
  void serve(os::StopToken& token, const std::shared_ptr<bool>& leaving) {
    for (;;) {
      std::shared_ptr<const Task> task;
      {
        os::MutexLock lock(mutex);
        if (token.stopRequested() || queue.empty()) {
          *leaving = true;
          return;
        }
        Queued& front = queue.front();
        task = front.task;
        --pending;
        if (--front.remaining == 0) queue.pop_front();
      }
      (*task)(token);
    }
  }

  // Joins the senders that have left; they hold no lock on their way out.
  void reapLeavers() REQUIRES(mutex) {
    for (auto it = senders.begin(); it != senders.end();) {
      if (*it->leaving) {
        it->worker->stop();
        it = senders.erase(it);
      } else {
        ++it;
      }
    }
  }

  const size_t maxSenders;
  os::Mutex mutex;
  std::deque<Queued> queue GUARDED_BY(mutex);
  size_t pending GUARDED_BY(mutex) = 0;  // runs in `queue`
  std::vector<Sender> senders GUARDED_BY(mutex);
};

RepeatSenderPool::RepeatSenderPool(size_t maxSenders) : core_(std::make_shared<Core>(maxSenders)) {}

RepeatSenderPool::~RepeatSenderPool() = default;

void RepeatSenderPool::submit(os::Clock& clock, Task task, int times) {
  if (times < 1 || !task) return;
  Core& core = *core_;
  os::MutexLock lock(core.mutex);
  core.queue.push_back({std::make_shared<const Task>(std::move(task)), times});
  core.pending += static_cast<size_t>(times);
  core.reapLeavers();
  // The senders still running take queued runs before they leave; add threads only up to
  // the bound and never more than there are runs waiting.
  size_t added = 0;
  while (core.senders.size() < core.maxSenders && added < core.pending) {
    auto leaving = std::make_shared<bool>(false);
    // The routine holds the core, not the pool, so a sender that outlives the pool (no
    // stop() before unload) touches no freed memory.
    auto worker = os::CancellableWorker::start(
        clock, [core = core_, leaving](os::StopToken& token) { core->serve(token, leaving); });
    if (!worker) break;
    core.senders.push_back({std::move(worker), std::move(leaving)});
    ++added;
  }
}

void RepeatSenderPool::requestStop() {
  os::MutexLock lock(core_->mutex);
  core_->queue.clear();
  core_->pending = 0;
  for (Core::Sender& sender : core_->senders) sender.worker->requestStop();
}

void RepeatSenderPool::stop() {
  std::vector<Core::Sender> ending;
  {
    os::MutexLock lock(core_->mutex);
    core_->queue.clear();
    core_->pending = 0;
    ending.swap(core_->senders);
  }
  // Each stop wakes the sender's wait and joins it; a sender between runs finds the queue
  // empty and leaves.
  for (Core::Sender& sender : ending) sender.worker->stop();
}

bool RepeatSenderPool::idle() const {
  os::MutexLock lock(core_->mutex);
  return core_->pending == 0 && std::all_of(core_->senders.begin(), core_->senders.end(),
                                            [](const Core::Sender& sender) { return *sender.leaving; });
}

size_t RepeatSenderPool::senderCount() const {
  os::MutexLock lock(core_->mutex);
  return core_->senders.size();
}

}  // namespace corvalin::monitor
