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
#include "monitor/state/internal_error.h"
#include "os/cancellable_worker.h"

namespace corvalin::monitor {

namespace {

using Milliseconds = std::chrono::milliseconds;
using gateway::SendOutcome;

// A text held once however many entries send it: the repetitions of one command share it.
struct HeldText {
  explicit HeldText(std::string text) : bytes(std::move(text)) {}
  const std::string bytes;
  size_t holders = 0;  // held entries that send it, under the outbox's lock
};

// What a step leaves to do outside the lock, in this order.
struct Aftermath {
  std::vector<std::string> lines;
  std::vector<std::pair<Completion, Delivery>> completions;
  bool wakeWorker = false;

  void complete(Completion done, Delivery delivery) {
    if (done) completions.emplace_back(std::move(done), delivery);
  }
};

}  // namespace

struct Outbox::Core : std::enable_shared_from_this<Outbox::Core> {
  enum class Step {
    kCallerAttempt,  // a caller is making the first attempt on its own thread
    kWorkerAttempt,  // the worker is attempting it
    kFresh,          // queued, not attempted yet
    kResend,         // refused; attempted again at lastAttempt + resendWait
  };
  struct Entry {
    Step step = Step::kFresh;
    std::shared_ptr<HeldText> text;
    std::string reference;
    Completion done;
    Milliseconds since{0};  // when the plugin asked for the send: the retry window's start
    Milliseconds lastAttempt{0};
    bool held = false;  // counted in the bounds: everything but a caller's first attempt

    bool inFlight() const { return step == Step::kCallerAttempt || step == Step::kWorkerAttempt; }
  };
  struct Lane {
    std::deque<Entry> entries;
    size_t held = 0;
    size_t bytes = 0;  // of the texts its held entries send, each once
  };
  using Lanes = std::map<ChatKey, Lane>;

  // One attempt made outside the lock.
  struct Attempt {
    ChatKey chat;
    std::shared_ptr<const HeldText> text;
    std::string reference;
    Milliseconds at{0};
  };

  Core(const gateway::HostGateway& g, const os::Platform& p, const Timings& t) : gateway(g), platform(p), timings(t) {}

  Milliseconds now() const { return platform.clock().monotonicNow(); }

  // Bounds.

  void hold(Lane& lane, Entry& entry) REQUIRES(mutex) {
    entry.held = true;
    ++held;
    ++lane.held;
    if (entry.text->holders++ == 0) {
      heldBytes += entry.text->bytes.size();
      lane.bytes += entry.text->bytes.size();
    }
  }

  void release(Lane& lane, Entry& entry) REQUIRES(mutex) {
    if (!entry.held) return;
    entry.held = false;
    --held;
    --lane.held;
    if (--entry.text->holders == 0) {
      heldBytes -= entry.text->bytes.size();
      lane.bytes -= entry.text->bytes.size();
    }
  }

  static size_t addedBytes(const HeldText& text) { return text.holders == 0 ? text.bytes.size() : 0; }

  bool fits(size_t addBytes) const REQUIRES(mutex) {
    return held < kOutboxCapacity && heldBytes + addBytes <= kOutboxTextCapacity;
  }

  // The latest entry of a lane that nobody is attempting: what a full outbox gives up there.
  static std::optional<size_t> evictable(const Lane& lane) {
    if (lane.entries.empty() || lane.entries.back().inFlight()) return std::nullopt;
    return lane.entries.size() - 1;
  }

  // Room for one more entry of `lane` that adds `addBytes` of text: true when it fits, after
  // giving up the latest entries of the chats that hold the most, as long as `lane` itself
  // holds no more than its share.
  bool makeRoom(Lane& lane, size_t addBytes, Aftermath& after) REQUIRES(mutex) {
    if (addBytes > kOutboxTextCapacity) return false;
    while (!fits(addBytes)) {
      const bool byCount = held >= kOutboxCapacity;
      size_t chats = lane.held == 0 ? 1 : 0;
      for (const auto& [key, other] : lanes) chats += other.held > 0 ? 1 : 0;
      const bool overShare =
          byCount ? lane.held + 1 > kOutboxCapacity / chats : lane.bytes + addBytes > kOutboxTextCapacity / chats;
      if (lane.held > 0 && overShare) return false;
      Lanes::iterator victim = lanes.end();
      for (auto it = lanes.begin(); it != lanes.end(); ++it) {
        if (&it->second == &lane || !evictable(it->second)) continue;
        const auto measure = [byCount](const Lane& l) { return byCount ? l.held : l.bytes; };
        if (victim == lanes.end() || measure(it->second) > measure(victim->second)) victim = it;
      }
      if (victim == lanes.end()) return false;
      Lane& from = victim->second;
      Entry evicted = std::move(from.entries.back());
      from.entries.pop_back();
      release(from, evicted);
      giveUp(victim->first, std::move(evicted), after);
      if (from.entries.empty()) lanes.erase(victim);
    }
    return true;
  }

  void giveUp(const ChatKey& chat, Entry entry, Aftermath& after) REQUIRES(mutex) {
    giveUp(chat, entry.text->bytes, std::move(entry.done), after);
  }

  void giveUp(const ChatKey& chat, std::string_view text, Completion done, Aftermath& after) REQUIRES(mutex) {
    if (std::optional<std::string> line = log.giveUp(chat, text, now())) {
      after.lines.push_back(std::move(*line));
    } else {
      after.wakeWorker = true;  // the kept give-up is written once its second has passed
    }
    after.complete(std::move(done), Delivery::kGivenUp);
  }

  // Intake.

  // Queues the message behind its chat's earlier sends, or makes it the chat's attempt on the
  // calling thread (true). While stopped it is only counted.
  std::optional<Attempt> claim(OutboundMessage& message, Completion& done, Aftermath& after) EXCLUDES(mutex) {
    os::MutexLock lock(mutex);
    ++taken;
    if (closed) {
      ++dropped;
      finishIfQuiet(after);
      return std::nullopt;
    }
    const ChatKey chat = chatKeyOf(message);
    Lane& lane = lanes[chat];
    auto text = std::make_shared<HeldText>(std::move(message.text));
    if (lane.entries.empty()) {
      lane.entries.push_back({Step::kCallerAttempt, text, message.reference, std::move(done), now(), {}, false});
      ++callerAttempts;
      return Attempt{chat, std::move(text), std::move(message.reference), now()};
    }
    if (!makeRoom(lane, text->bytes.size(), after)) {
      giveUp(chat, text->bytes, std::move(done), after);
      return std::nullopt;
    }
    lane.entries.push_back({Step::kFresh, std::move(text), std::move(message.reference), std::move(done), now(), {}});
    hold(lane, lane.entries.back());
    after.wakeWorker = true;
    return std::nullopt;
  }

  void queueRepetitions(OutboundMessage& message, int count, Aftermath& after) EXCLUDES(mutex) {
    os::MutexLock lock(mutex);
    taken += static_cast<size_t>(count);
    if (closed) {
      dropped += static_cast<size_t>(count);
      finishIfQuiet(after);
      return;
    }
    const ChatKey chat = chatKeyOf(message);
    auto text = std::make_shared<HeldText>(std::move(message.text));
    const Milliseconds since = now();
    for (int i = 0; i < count; ++i) {
      Lane& lane = lanes[chat];
      if (!makeRoom(lane, addedBytes(*text), after)) {
        giveUp(chat, text->bytes, {}, after);
        continue;
      }
      lane.entries.push_back({Step::kFresh, text, message.reference, {}, since, {}});
      hold(lane, lane.entries.back());
    }
    if (const auto lane = lanes.find(chat); lane != lanes.end() && lane->second.entries.empty()) lanes.erase(lane);
    after.wakeWorker = true;
  }

  // Attempts.

  void attempt(const Attempt& attempt, Aftermath& after) EXCLUDES(mutex) {
    SendOutcome outcome = SendOutcome::kRateLimited;
    try {
      outcome = callSend(gateway, attempt.chat, attempt.text->bytes, attempt.reference);
    } catch (...) {
      // Out of memory for the host's answer: settled as a refusal, so the send is tried again
      // or logged, and its chat is not held up by an attempt that never ends.
      os::MutexLock lock(mutex);
      settle(attempt.chat, outcome, attempt.at, after);
      throw;
    }
    os::MutexLock lock(mutex);
    settle(attempt.chat, outcome, attempt.at, after);
  }

  // Settles the chat's head, which its settler has just attempted at `attemptedAt`.
  void settle(const ChatKey& chat, SendOutcome outcome, Milliseconds attemptedAt, Aftermath& after) REQUIRES(mutex) {
    const auto found = lanes.find(chat);
    Lane& lane = found->second;
    Entry& head = lane.entries.front();
    const bool byCaller = head.step == Step::kCallerAttempt;
    (byCaller ? callerAttempts : workerAttempts) -= 1;
    if (outcome == SendOutcome::kRateLimited && !closed &&
        (head.held || makeRoom(lane, addedBytes(*head.text), after))) {
      if (!head.held) hold(lane, head);
      head.step = Step::kResend;
      head.lastAttempt = attemptedAt;
      if (byCaller) after.wakeWorker = true;
      return;
    }
    Entry settled = std::move(lane.entries.front());
    lane.entries.pop_front();
    release(lane, settled);
    if (lane.entries.empty()) {
      lanes.erase(found);
    } else {
      after.wakeWorker = true;  // the sends queued behind it are free to go
    }
    if (closed) {
      // A stopping plugin tells no completion; a refusal is counted in the stop line.
      if (outcome == SendOutcome::kRateLimited) ++dropped;
      finishIfQuiet(after);
      return;
    }
    if (outcome == SendOutcome::kRateLimited) {
      giveUp(chat, std::move(settled), after);
      return;
    }
    after.complete(std::move(settled.done),
                   outcome == SendOutcome::kDelivered ? Delivery::kDelivered : Delivery::kUnavailable);
  }

  // The worker.

  // The worker's next attempt, taking the chats in turn, after the kept give-ups whose second
  // has passed and the sends whose window ended; nothing when no attempt is due.
  std::optional<Attempt> nextAttempt(Aftermath& after) REQUIRES(mutex) {
    const Milliseconds at = now();
    if (std::optional<std::string> line = log.flush(at)) after.lines.push_back(std::move(*line));
    auto lane = lastServed ? lanes.upper_bound(*lastServed) : lanes.begin();
    for (size_t visited = 0, count = lanes.size(); visited < count; ++visited) {
      if (lane == lanes.end()) lane = lanes.begin();
      std::deque<Entry>& entries = lane->second.entries;
      while (!entries.empty()) {
        Entry& head = entries.front();
        if (head.inFlight()) break;
        if (at - head.since >= timings.retryWindow) {
          Entry expired = std::move(head);
          entries.pop_front();
          release(lane->second, expired);
          giveUp(lane->first, std::move(expired), after);
          continue;
        }
        if (head.step == Step::kResend && at < head.lastAttempt + timings.resendWait) break;
        head.step = Step::kWorkerAttempt;
        ++workerAttempts;
        lastServed = lane->first;
        return Attempt{lane->first, head.text, head.reference, at};
      }
      lane = entries.empty() ? lanes.erase(lane) : std::next(lane);
    }
    return std::nullopt;
  }

  // When the worker has to look again; nothing when it may leave (a lane held up behind a
  // caller's attempt is woken by that caller).
  std::optional<Milliseconds> nextWake() const REQUIRES(mutex) {
    std::optional<Milliseconds> wake = log.keptUntil();
    for (const auto& [chat, lane] : lanes) {
      const Entry& head = lane.entries.front();
      if (head.step != Step::kResend) continue;
      const Milliseconds due = std::min(head.lastAttempt + timings.resendWait, head.since + timings.retryWindow);
      wake = wake ? std::min(*wake, due) : due;
    }
    return wake;
  }

  // One turn of the worker: every attempt that is due, then how long until the next one.
  std::optional<Milliseconds> turn() EXCLUDES(mutex) {
    try {
      for (;;) {
        Aftermath after;
        std::optional<Attempt> next;
        {
          os::MutexLock lock(mutex);
          if (closed) return std::nullopt;
          next = nextAttempt(after);
          if (!next && after.lines.empty()) {
            const std::optional<Milliseconds> wake = nextWake();
            if (!wake) return std::nullopt;
            return std::max(Milliseconds(0), *wake - now());
          }
        }
        carryOut(after);
        if (!next) continue;
        Aftermath settled;
        attempt(*next, settled);
        carryOut(settled);
      }
    } catch (const std::exception& e) {
      return afterError(e.what());
    } catch (...) {
      return afterError("unknown exception");
    }
  }

  // What the worker was attempting is attempted again at its next resend.
  std::optional<Milliseconds> afterError(std::string_view what) EXCLUDES(mutex) {
    reportInternalError(gateway, what);
    os::MutexLock lock(mutex);
    for (auto& [chat, lane] : lanes) {
      Entry& head = lane.entries.front();
      if (head.step != Step::kWorkerAttempt) continue;
      head.step = Step::kResend;
      head.lastAttempt = now();
    }
    workerAttempts = 0;  // only this thread makes them
    return timings.resendWait;
  }

  // Outside the lock: log lines, completions, and the worker woken (which may join a thread
  // that has left, so never under a lock).
  void carryOut(Aftermath& after) EXCLUDES(mutex) {
    for (const std::string& line : after.lines) std::ignore = gateway.writeLog(line);
    for (auto& [done, delivery] : after.completions) done(delivery);
    if (after.wakeWorker) worker->wake();
  }

  // Stopping.

  // Once stopping and with no call under way and no caller inside: drops what is held and
  // writes the line that counts every send not delivered since the last such line.
  void finishIfQuiet(Aftermath& after) REQUIRES(mutex) {
    if (!closed || callersInside.load() > 0 || callerAttempts > 0 || workerAttempts > 0) return;
    dropped += held;
    lanes.clear();
    held = 0;
    heldBytes = 0;
    lastServed.reset();
    if (std::optional<std::string> line = log.stopLine(std::exchange(dropped, 0))) {
      after.lines.push_back(std::move(*line));
    }
  }

  const gateway::HostGateway& gateway;
  const os::Platform& platform;
  const Timings& timings;
  std::unique_ptr<os::CancellableWorker> worker;  // set once, right after the core is made

  mutable os::Mutex mutex;
  Lanes lanes GUARDED_BY(mutex);
  size_t held GUARDED_BY(mutex) = 0;
  size_t heldBytes GUARDED_BY(mutex) = 0;
  size_t callerAttempts GUARDED_BY(mutex) = 0;
  size_t workerAttempts GUARDED_BY(mutex) = 0;
  // Not delivered while stopping, and not yet in a stop line.
  size_t dropped GUARDED_BY(mutex) = 0;
  size_t taken GUARDED_BY(mutex) = 0;
  GiveUpLog log GUARDED_BY(mutex);
  std::optional<ChatKey> lastServed GUARDED_BY(mutex);
  // Written under the lock; read without it by a caller leaving, to find whether it may be
  // the last one a stop line waits for.
  std::atomic<bool> closed{false};
  std::atomic<size_t> callersInside{0};
};

Outbox::Outbox(const gateway::HostGateway& gateway, const os::Platform& platform, const Timings& timings)
    : core_(std::make_shared<Core>(gateway, platform, timings)) {
  // The worker holds the core only while it takes a turn, so the core can go with the outbox.
  core_->worker = std::make_unique<os::CancellableWorker>(
      platform, [core = std::weak_ptr<Core>(core_)]() -> std::optional<Milliseconds> {
        const std::shared_ptr<Core> held = core.lock();
        return held ? held->turn() : std::nullopt;
      });
}

Outbox::~Outbox() {
  {
    os::MutexLock lock(core_->mutex);
    core_->closed = true;
  }
  core_->worker->requestStop();
}

void Outbox::send(OutboundMessage message, Completion done) {
  Aftermath after;
  const std::optional<Core::Attempt> attempt = core_->claim(message, done, after);
  core_->carryOut(after);
  if (!attempt) return;
  Aftermath settled;
  core_->attempt(*attempt, settled);
  core_->carryOut(settled);
}

void Outbox::sendComposed(OutboundMessage message, const std::function<std::string()>& compose) {
  Aftermath after;
  Completion none;
  std::optional<Core::Attempt> attempt;
  {
    os::MutexLock order(composeMutex_);
    message.text = compose();
    attempt = core_->claim(message, none, after);
  }
  core_->carryOut(after);
  if (!attempt) return;
  Aftermath settled;
  core_->attempt(*attempt, settled);
  core_->carryOut(settled);
}

void Outbox::sendRepeated(OutboundMessage message, int count) {
  if (count < 1) return;
  Aftermath after;
  core_->queueRepetitions(message, count, after);
  core_->carryOut(after);
}

Outbox::Caller::Caller(Outbox& outbox) : outbox_(outbox) { ++outbox_.core_->callersInside; }

Outbox::Caller::~Caller() {
  Core& core = *outbox_.core_;
  if (--core.callersInside > 0 || !core.closed.load()) return;
  Aftermath after;
  {
    os::MutexLock lock(core.mutex);
    core.finishIfQuiet(after);
  }
  core.carryOut(after);
}

void Outbox::requestStop() {
  {
    os::MutexLock lock(core_->mutex);
    core_->closed = true;
  }
  core_->worker->requestStop();
}

bool Outbox::stop() {
  requestStop();
  const bool joined = core_->worker->stop();
  Aftermath after;
  {
    os::MutexLock lock(core_->mutex);
    core_->finishIfQuiet(after);
  }
  core_->carryOut(after);
  return joined;
}

void Outbox::reopen() {
  bool holding = false;
  {
    os::MutexLock lock(core_->mutex);
    core_->closed = false;
    holding = core_->held > 0;
  }
  core_->worker->reopen();
  if (holding) core_->worker->wake();  // what an unfinished stop still held goes on
}

size_t Outbox::waiting() const {
  os::MutexLock lock(core_->mutex);
  return core_->held;
}

size_t Outbox::taken() const {
  os::MutexLock lock(core_->mutex);
  return core_->taken;
}

bool Outbox::workerRunning() const { return core_->worker->running(); }

bool Outbox::workerGone() const { return core_->worker->gone(); }

bool Outbox::onWorkerThread() const { return core_->worker->onWorkerThread(); }

}  // namespace corvalin::monitor
