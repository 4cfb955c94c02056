#include "monitor/delivery/outbox.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "monitor/delivery/give_up_log.h"
#include "monitor/delivery/rate_limit.h"
#include "monitor/state/internal_error.h"
#include "os/cancellable_worker.h"

namespace corvalin::monitor {

namespace {

using Milliseconds = std::chrono::milliseconds;

enum class Found { kDelivered, kUnavailable, kRefused };

Found foundIn(const std::optional<std::string>& answer) {
  if (!answer) return Found::kUnavailable;
  return isRateLimitAnswer(*answer) ? Found::kRefused : Found::kDelivered;
}

// What a step leaves to do outside the lock, in this order.
struct Aftermath {
  std::vector<std::string> lines;
  std::vector<std::pair<Completion, Delivery>> completions;

  void complete(Completion done, Delivery delivery) {
    if (done) completions.emplace_back(std::move(done), delivery);
  }
  bool empty() const { return lines.empty() && completions.empty(); }
};

}  // namespace

struct Outbox::Core : std::enable_shared_from_this<Outbox::Core> {
  enum class Step {
    kCallerAttempt,  // a caller is making the first attempt on its own thread
    kWorkerAttempt,  // the worker is attempting it
    kFresh,          // queued behind the chat's earlier sends, not attempted yet
    kResend,         // refused; attempted again at lastAttempt + resendWait
  };
  struct Entry {
    Step step = Step::kFresh;
    OutboundMessage message;
    Completion done;
    Milliseconds since{0};  // when the plugin asked for the send: the retry window's start
    Milliseconds lastAttempt{0};

    bool held() const { return step != Step::kCallerAttempt; }
  };
  using Lanes = std::map<ChatKey, std::deque<Entry>>;

  // One attempt that the worker makes outside the lock.
  struct WorkerAttempt {
    ChatKey key;
    OutboundMessage message;
    Milliseconds attemptedAt{0};
  };

  enum class ClaimKind {
    kAttempt,  // the chat is free: attempt on the calling thread
    kQueued,   // held behind the chat's earlier sends
    kGivenUp,  // no room to hold it
    kDirect,   // the outbox is stopping: attempt once, hold nothing
  };

  Core(const gateway::HostGateway& g, const os::Platform& p, const Timings& t) : gateway(g), platform(p), timings(t) {}

  Milliseconds now() const { return platform.clock().monotonicNow(); }

  bool canHold() const REQUIRES(mutex) { return !stopping && held < kOutboxCapacity; }

  void giveUp(const OutboundMessage& message, Completion done, Aftermath& after) REQUIRES(mutex) {
    if (std::optional<std::string> line = log.giveUp(message, now())) {
      after.lines.push_back(std::move(*line));
    } else {
      ensureWorker();  // the kept give-up is written once its second has passed
    }
    after.complete(std::move(done), Delivery::kGivenUp);
  }

  // Takes the chat's turn for `message`, or queues it (moving message and done in).
  ClaimKind claim(OutboundMessage& message, Completion& done, Aftermath& after) EXCLUDES(mutex) {
    os::MutexLock lock(mutex);
    if (stopping) return ClaimKind::kDirect;
    auto [lane, free] = lanes.try_emplace(chatKeyOf(message));
    if (free) {
      lane->second.push_back({Step::kCallerAttempt, {}, {}, {}, {}});
      return ClaimKind::kAttempt;
    }
    if (!canHold()) {
      giveUp(message, std::move(done), after);
      return ClaimKind::kGivenUp;
    }
    lane->second.push_back({Step::kFresh, std::move(message), std::move(done), now(), {}});
    ++held;
    ensureWorker();
    return ClaimKind::kQueued;
  }

  // The caller's first attempt, on its thread.
  void attemptOnCaller(OutboundMessage message, Completion done, Aftermath& after) EXCLUDES(mutex) {
    const ChatKey key = chatKeyOf(message);
    const Milliseconds attemptedAt = now();
    const Found found = foundIn(callSend(gateway, message));
    os::MutexLock lock(mutex);
    Entry& head = lanes.find(key)->second.front();
    head.message = std::move(message);
    head.done = std::move(done);
    head.since = attemptedAt;
    settle(key, found, attemptedAt, after);
  }

  // A caller's turn that it will not take: the worker makes the attempt instead.
  void handToWorker(OutboundMessage message, Aftermath& after) EXCLUDES(mutex) {
    const ChatKey key = chatKeyOf(message);
    os::MutexLock lock(mutex);
    Entry& head = lanes.find(key)->second.front();
    head.message = std::move(message);
    head.since = now();
    if (stopping) {
      // Nothing is held any more: it is dropped, and counted.
      settle(key, Found::kRefused, head.since, after);
      return;
    }
    head.step = Step::kFresh;
    ++held;
    ensureWorker();
  }

  // A send while the outbox stops: once, on the calling thread; a refusal is dropped and
  // nothing more is told.
  void attemptDirect(const OutboundMessage& message) EXCLUDES(mutex) {
    if (foundIn(callSend(gateway, message)) != Found::kRefused) return;
    os::MutexLock lock(mutex);
    ++droppedUncounted;
  }

  // Settles the chat's head, which its settler has just attempted at `attemptedAt`.
  void settle(const ChatKey& key, Found found, Milliseconds attemptedAt, Aftermath& after) REQUIRES(mutex) {
    const auto lane = lanes.find(key);
    Entry& head = lane->second.front();
    if (found == Found::kRefused && (head.held() ? !stopping : canHold())) {
      if (!head.held()) {
        ++held;
        ensureWorker();
      }
      head.step = Step::kResend;
      head.lastAttempt = attemptedAt;
      return;
    }
    Entry settled = std::move(head);
    lane->second.pop_front();
    if (settled.held()) --held;
    if (lane->second.empty()) {
      lanes.erase(lane);
    } else {
      ensureWorker();  // the sends queued behind it are free to go
    }
    // Completions are for a plugin that goes on; a stopping one only counts what it drops
    // (the held sends are in the stop line already).
    if (stopping) {
      if (found == Found::kRefused && !settled.held()) ++droppedUncounted;
      return;
    }
    if (found == Found::kRefused) {
      giveUp(settled.message, std::move(settled.done), after);
      return;
    }
    after.complete(std::move(settled.done), found == Found::kDelivered ? Delivery::kDelivered : Delivery::kUnavailable);
  }

  // The worker's next step: kept give-ups whose second has passed, sends whose window ended,
  // and at most one attempt, taking the chats in turn.
  std::optional<WorkerAttempt> nextStep(Aftermath& after) REQUIRES(mutex) {
    const Milliseconds at = now();
    if (std::optional<std::string> line = log.flush(at)) after.lines.push_back(std::move(*line));
    auto lane = lastServed ? lanes.upper_bound(*lastServed) : lanes.begin();
    for (size_t visited = 0, count = lanes.size(); visited < count; ++visited) {
      if (lane == lanes.end()) lane = lanes.begin();
      std::deque<Entry>& entries = lane->second;
      while (!entries.empty()) {
        Entry& head = entries.front();
        if (!head.held() || head.step == Step::kWorkerAttempt) break;
        if (at - head.since >= timings.retryWindow) {
          Entry expired = std::move(head);
          entries.pop_front();
          --held;
          giveUp(expired.message, std::move(expired.done), after);
          continue;
        }
        if (head.step == Step::kResend && at < head.lastAttempt + timings.resendWait) break;
        head.step = Step::kWorkerAttempt;
        lastServed = lane->first;
        return WorkerAttempt{lane->first, head.message, at};
      }
      lane = entries.empty() ? lanes.erase(lane) : std::next(lane);
    }
    return std::nullopt;
  }

  // When the worker has to look again; nothing when it may leave.
  std::optional<Milliseconds> nextWake() const REQUIRES(mutex) {
    std::optional<Milliseconds> wake;
    const auto earliest = [&wake](Milliseconds at) { wake = wake ? std::min(*wake, at) : at; };
    for (const auto& [key, entries] : lanes) {
      if (entries.empty() || entries.front().step != Step::kResend) continue;
      const Entry& head = entries.front();
      earliest(std::min(head.lastAttempt + timings.resendWait, head.since + timings.retryWindow));
    }
    // Held sends behind a caller's attempt: its caller wakes the worker when it is done.
    if (held > 0 && !wake) earliest(now() + timings.retryWindow);
    if (const std::optional<Milliseconds> kept = log.keptUntil()) earliest(*kept);
    return wake;
  }

  void serve(os::StopToken& token) EXCLUDES(mutex) {
    try {
      serveUntilDone(token);
    } catch (const std::exception& e) {
      leaveAfterError(e.what());
    } catch (...) {
      leaveAfterError("unknown exception");
    }
  }

  void serveUntilDone(os::StopToken& token) EXCLUDES(mutex) {
    for (;;) {
      Aftermath after;
      std::optional<WorkerAttempt> attempt;
      os::StopToken nap(platform.clock());
      std::optional<Milliseconds> napFor;
      {
        os::MutexLock lock(mutex);
        if (token.stopRequested()) {
          workerLeaving = true;
          return;
        }
        attempt = nextStep(after);
        if (!attempt && after.empty()) {
          const std::optional<Milliseconds> wake = nextWake();
          if (!wake) {
            workerLeaving = true;
            return;
          }
          napFor = std::max(Milliseconds(0), *wake - now());
          napping = &nap;
        }
      }
      if (!napFor) {
        carryOut(after);
        if (attempt) runAttempt(*attempt);
        continue;
      }
      std::ignore = nap.waitFor(*napFor);
      os::MutexLock lock(mutex);
      napping = nullptr;
    }
  }

  void runAttempt(const WorkerAttempt& attempt) EXCLUDES(mutex) {
    const Found found = foundIn(callSend(gateway, attempt.message));
    Aftermath after;
    {
      os::MutexLock lock(mutex);
      settle(attempt.key, found, attempt.attemptedAt, after);
    }
    carryOut(after);
  }

  void carryOut(Aftermath& after) EXCLUDES(mutex) {
    for (const std::string& line : after.lines) std::ignore = gateway.writeLog(line);
    for (auto& [done, delivery] : after.completions) done(delivery);
  }

  // What the worker was attempting is attempted again by the next one.
  void leaveAfterError(std::string_view what) EXCLUDES(mutex) {
    reportInternalError(gateway, what);
    os::MutexLock lock(mutex);
    for (auto& [key, entries] : lanes) {
      if (!entries.empty() && entries.front().step == Step::kWorkerAttempt) entries.front().step = Step::kResend;
    }
    napping = nullptr;
    workerLeaving = true;
  }

  // Wakes the worker, or starts one when none runs.
  void ensureWorker() REQUIRES(mutex) {
    if (stopping) return;
    if (worker && !workerLeaving) {
      if (napping) napping->requestStop();
      return;
    }
    if (worker) worker->join();  // it has left and returns without the lock
    workerLeaving = false;
    worker = os::CancellableWorker::start(platform.clock(),
                                          [core = shared_from_this()](os::StopToken& token) { core->serve(token); });
  }

  // The stop line, once per stop: every send held here or elsewhere, every drop not yet
  // counted and every give-up not yet logged.
  std::optional<std::string> beginStop() REQUIRES(mutex) {
    if (worker) worker->requestStop();
    if (napping) napping->requestStop();
    if (stopping) return std::nullopt;
    stopping = true;
    return log.stopLine(held + heldElsewhere + std::exchange(droppedUncounted, 0));
  }

  // Drops every held send; the callers' attempts under way stay theirs.
  void dropHeld() REQUIRES(mutex) {
    for (auto lane = lanes.begin(); lane != lanes.end();) {
      std::deque<Entry>& entries = lane->second;
      const bool callerFirst = !entries.empty() && !entries.front().held();
      entries.erase(entries.begin() + (callerFirst ? 1 : 0), entries.end());
      lane = entries.empty() ? lanes.erase(lane) : std::next(lane);
    }
    held = 0;
  }

  const gateway::HostGateway& gateway;
  const os::Platform& platform;
  const Timings& timings;

  mutable os::Mutex mutex;
  Lanes lanes GUARDED_BY(mutex);
  size_t held GUARDED_BY(mutex) = 0;  // entries in `lanes` that are not a caller's attempt
  size_t heldElsewhere GUARDED_BY(mutex) = 0;
  // Refused while stopping and not counted by the stop line (they were never held).
  size_t droppedUncounted GUARDED_BY(mutex) = 0;
  GiveUpLog log GUARDED_BY(mutex);
  bool stopping GUARDED_BY(mutex) = false;  // the stop line is written; nothing is held any more
  std::optional<ChatKey> lastServed GUARDED_BY(mutex);
  std::unique_ptr<os::CancellableWorker> worker GUARDED_BY(mutex);
  bool workerLeaving GUARDED_BY(mutex) = false;        // the worker found nothing to do and returns
  os::StopToken* napping GUARDED_BY(mutex) = nullptr;  // the worker's wait, which new work cuts short
};

Outbox::Outbox(const gateway::HostGateway& gateway, const os::Platform& platform, const Timings& timings)
    : core_(std::make_shared<Core>(gateway, platform, timings)) {}

Outbox::~Outbox() {
  std::unique_ptr<os::CancellableWorker> worker;
  {
    os::MutexLock lock(core_->mutex);
    core_->stopping = true;
    if (core_->napping) core_->napping->requestStop();
    worker = std::move(core_->worker);
  }
  // Destroyed unjoined: the worker is asked to stop and let go, and keeps the core alive.
}

void Outbox::send(OutboundMessage message, Completion done) {
  Aftermath after;
  switch (core_->claim(message, done, after)) {
    case Core::ClaimKind::kAttempt:
      core_->attemptOnCaller(std::move(message), std::move(done), after);
      break;
    case Core::ClaimKind::kDirect:
      core_->attemptDirect(message);
      break;
    case Core::ClaimKind::kQueued:
    case Core::ClaimKind::kGivenUp:
      break;
  }
  core_->carryOut(after);
}

struct Outbox::Claim::Taken {
  std::shared_ptr<Core> core;
  Core::ClaimKind kind = Core::ClaimKind::kGivenUp;
  OutboundMessage message;  // for the attempt still to make
  Aftermath after;
  bool sent = false;
};

Outbox::Claim::Claim(std::unique_ptr<Taken> taken) : taken_(std::move(taken)) {}
Outbox::Claim::Claim(Claim&&) noexcept = default;
Outbox::Claim& Outbox::Claim::operator=(Claim&&) noexcept = default;

Outbox::Claim::~Claim() {
  if (!taken_ || taken_->sent) return;
  if (taken_->kind == Core::ClaimKind::kAttempt) taken_->core->handToWorker(std::move(taken_->message), taken_->after);
  taken_->core->carryOut(taken_->after);
}

Outbox::Claim Outbox::claim(OutboundMessage message) {
  auto taken = std::make_unique<Claim::Taken>();
  taken->core = core_;
  Completion none;
  taken->kind = core_->claim(message, none, taken->after);
  taken->message = std::move(message);
  return Claim(std::move(taken));
}

void Outbox::send(Claim claim) {
  Claim::Taken& taken = *claim.taken_;
  taken.sent = true;
  if (taken.kind == Core::ClaimKind::kAttempt) {
    core_->attemptOnCaller(std::move(taken.message), {}, taken.after);
  } else if (taken.kind == Core::ClaimKind::kDirect) {
    core_->attemptDirect(taken.message);
  }
  core_->carryOut(taken.after);
}

void Outbox::holdElsewhere(size_t count) {
  os::MutexLock lock(core_->mutex);
  core_->heldElsewhere += count;
}

void Outbox::releaseElsewhere() {
  os::MutexLock lock(core_->mutex);
  if (core_->heldElsewhere > 0) --core_->heldElsewhere;
}

void Outbox::giveUpElsewhere(const OutboundMessage& message) {
  Aftermath after;
  {
    os::MutexLock lock(core_->mutex);
    if (core_->heldElsewhere > 0) --core_->heldElsewhere;
    // While stopping, the stop line has counted it already.
    if (!core_->stopping) core_->giveUp(message, {}, after);
  }
  core_->carryOut(after);
}

void Outbox::droppedElsewhere() {
  os::MutexLock lock(core_->mutex);
  if (!core_->stopping) ++core_->droppedUncounted;
}

void Outbox::beginStop() {
  std::optional<std::string> line;
  {
    os::MutexLock lock(core_->mutex);
    line = core_->beginStop();
  }
  if (line) std::ignore = core_->gateway.writeLog(*line);
}

void Outbox::stop() {
  beginStop();
  std::unique_ptr<os::CancellableWorker> worker;
  {
    os::MutexLock lock(core_->mutex);
    worker = std::move(core_->worker);
  }
  if (worker) worker->join();
  std::optional<std::string> line;
  {
    os::MutexLock lock(core_->mutex);
    core_->dropHeld();
    core_->heldElsewhere = 0;
    line = core_->log.stopLine(std::exchange(core_->droppedUncounted, 0));
    core_->stopping = false;
    core_->workerLeaving = false;
    core_->lastServed.reset();
  }
  if (line) std::ignore = core_->gateway.writeLog(*line);
}

size_t Outbox::waiting() const {
  os::MutexLock lock(core_->mutex);
  return core_->held + core_->heldElsewhere;
}

bool Outbox::workerRunning() const {
  os::MutexLock lock(core_->mutex);
  return core_->worker && !core_->workerLeaving;
}

}  // namespace corvalin::monitor
