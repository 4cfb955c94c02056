// The one outbound path of the plugin: every text it sends goes through the outbox, which
// knows each send's outcome (delivered, refused for the platform's rate limit, not sent) and
// loses none of them without a trace.
//
// A send is attempted on the calling thread, as it always was. One that the platform refuses
// is held and sent again by the outbox's worker every `resendWait` until it is delivered or
// its `retryWindow` (from the moment the plugin was asked to send it) has ended. Sends to one
// chat keep their order: while a chat has sends held or under way, later sends to it queue
// behind them instead of going out at once, so host threads never wait for a resend, nor
// for one another. The outbox holds at most kOutboxCapacity sends; whatever it gives up
// (window ended, no room, the plugin stopping) is written to the host's log.
//
// The worker is tracked: it runs only while there is something to send or to log, waits on
// the platform's clock, and stop() ends and joins it.
#pragma once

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

  // A send whose place among its chat's sends is taken first, possibly on another thread, and
  // that is made afterwards: for senders that keep an order among themselves (forwards claim
  // in the order of their registry numbers, so each chat receives the numbers in order).
  class Claim {
   public:
    Claim(Claim&&) noexcept;
    Claim& operator=(Claim&&) noexcept;
    // A claim dropped unsent (its sender was stopped by an error) is sent by the worker.
    ~Claim();

   private:
    friend class Outbox;
    struct Taken;
    explicit Claim(std::unique_ptr<Taken> taken);
    std::unique_ptr<Taken> taken_;
  };
  Claim claim(OutboundMessage message);
  // Makes the claimed send: on the calling thread when its place was the chat's turn, as send()
  // does.
  void send(Claim claim);

  // Sends waiting outside the outbox: the repetitions of a repeat command, from the command
  // until their first send and again from their first refusal until they are delivered.
  // Stopping counts the ones held; one ended by the stop while held stays counted.
  void holdElsewhere(size_t count);
  // One of them is no longer waiting: its first send is under way, or it was delivered.
  void releaseElsewhere();
  // One of them, held, was refused until its retry window ended: released, and logged like
  // the outbox's own give-ups.
  void giveUpElsewhere(const OutboundMessage& message);
  // One whose first send was under way was refused after its stop was asked for: counted
  // unless the stop line is written already.
  void droppedElsewhere();

  // The first step of stopping; returns without waiting for the calls under way. Closes the
  // intake (a send is then attempted once and a refusal dropped, nothing is held), asks the
  // worker to end, and writes one line that counts every send still held, here or elsewhere,
  // and every give-up not yet logged.
  void beginStop();
  // Begins stopping unless that has begun, joins the worker (a host call under way ends
  // first) and drops the held sends; a line counts the sends dropped since the first one. The
  // outbox takes work again afterwards.
  void stop();

  // Sends waiting, held for the worker or elsewhere: what a stop now would count as dropped
  // (besides the give-ups not yet logged).
  size_t waiting() const;
  // True while the worker runs; an idle outbox has none.
  bool workerRunning() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace corvalin::monitor
