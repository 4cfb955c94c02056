// The one delivery engine of the plugin: every text it sends goes through the outbox, which is
// the only caller of the host's send operations, knows each send's outcome (delivered,
// refused for the platform's rate limit, not sent) and loses none of them without a trace.
//
// Sends to one chat go out in order through the chat's lane. A send to a chat with nothing
// in its lane is attempted on the calling thread, as it always was; one that the platform
// refuses is held and sent again by the outbox's worker every `resendWait` until it is
// delivered or its `retryWindow` (from the moment the plugin was asked to send it) has ended,
// and later sends to its chat queue behind it. Repetitions are always entries of their chat's
// lane that the worker sends. Host threads never wait for a resend, nor for one another.
//
// Bounds that no sender can exceed: at most kOutboxCapacity entries and kOutboxTextCapacity
// bytes of text are held (the repetitions of one command share their text). When the outbox
// is full, a send is given up only in a chat that holds more than its fair share (the bounds
// divided among the chats that hold something): the new send, when its own chat is over its
// share, otherwise the latest entry of the chat that holds the most. A chat with nothing held
// always gets room. The worker serves the chats in turn, one attempt each, so a refused chat
// never delays another's sends. Whatever is given up is written to the host's log.
//
// The worker is the os worker primitive: it runs only while something is held or a log line is
// due, waits on the platform's clock, and stop() ends and joins it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "gateway/host_gateway.h"
#include "monitor/delivery/outbound_message.h"
#include "monitor/state/timings.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

// How a send ended for good.
enum class Delivery {
  kDelivered,    // the host answered anything but the rate limit, at once or after resends
  kUnavailable,  // the send operation is missing from the host's table: nothing was called
  kGivenUp,      // refused until the retry window ended, or refused with no room to hold it
};

// Told once, on the thread that settled the send, how it ended; never told once the outbox has
// begun to stop.
using Completion = std::function<void(Delivery)>;

inline constexpr size_t kOutboxCapacity = 1000;
inline constexpr size_t kOutboxTextCapacity = size_t{64} << 20;

class Outbox {
 public:
  // The outbox reads the gateway, the platform's clock and the timings when it sends, so it
  // follows their later changes.
  Outbox(const gateway::HostGateway& gateway, const os::Platform& platform, const Timings& timings);
  // Never joins: at unload a join could deadlock the loader. stop() has ended the worker.
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  void send(OutboundMessage message, Completion done = {});

  // Sends the text that `compose` returns. Compositions run one at a time, and their sends
  // keep the order in which they ran: numbers handed out inside `compose` reach each chat in
  // the order of the numbers.
  void sendComposed(OutboundMessage message, const std::function<std::string()>& compose);

  // `count` repetitions of the message: each an entry of its chat's lane, sent by the worker.
  void sendRepeated(OutboundMessage message, int count);

  // Held while an export that may send runs. Once the outbox has begun to stop, its stop line
  // waits for the callers inside, so that a send they still make is counted in it.
  class Caller {
   public:
    explicit Caller(Outbox& outbox);
    ~Caller();
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

   private:
    Outbox& outbox_;
  };

  // The first step of stopping, which returns without waiting: the intake closes (a send is
  // then not made, only counted) and the worker is asked to end.
  void requestStop();
  // Stops (unless that has begun), waits for the worker unless called on it (its call under
  // way ends first) and drops the held sends. Once no call is under way and no caller is
  // inside, one line counts every send that was not delivered and is in no give-up line yet.
  // False when called on the worker, which then ends after its call.
  bool stop();
  // Takes work again after a stop.
  void reopen();

  // Sends held, waiting for the worker: what a stop now would count as dropped (besides the
  // give-ups not yet logged).
  size_t waiting() const;
  // Sends asked of the outbox since it was made, each repetition one: every one of them ends
  // delivered, or counted in a give-up line or a stop line.
  size_t taken() const;
  // True while the worker runs; an idle outbox has none.
  bool workerRunning() const;
  // No thread of the worker is left, also none that a stop from inside let go.
  bool workerGone() const;
  // True on the worker's thread.
  bool onWorkerThread() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  // Orders compositions with their claims on the chats; guards no data of its own.
  os::Mutex composeMutex_;
};

}  // namespace corvalin::monitor
