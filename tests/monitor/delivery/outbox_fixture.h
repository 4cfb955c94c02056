// The outbox's tests: a plugin state whose host refuses the sends the test chooses, and notes
// when and on which thread each call came and how each send ended.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "monitor/delivery/outbox.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {

inline constexpr char kGroupA[] = "GROUP000111222333444";
inline constexpr char kGroupB[] = "GROUP999888777666555";

class OutboxTest : public MonitorTest {
 protected:
  using HostCall = testing::HostCall;

  OutboxTest() {
    host.setResponder([this](const HostCall& call) {
      std::function<void(const HostCall&)> during;
      {
        std::lock_guard lock(mutex_);
        sendTimes_.push_back(clock.monotonicNow());
        sendThreads_.push_back(std::this_thread::get_id());
        during = during_;
      }
      if (during) during(call);
      std::lock_guard lock(mutex_);
      return refuse_ && refuse_(call) ? std::string(testing::kRateLimitAnswer) : std::string("{\"code\":0}");
    });
  }
  // The stop line goes to the host while the responder's members still live, and before the
  // tests' own refusal rules (which may use what their bodies held) are forgotten.
  ~OutboxTest() override {
    refuseWhen({});
    duringEachCall({});
    state.stopWorkers();
    host.setResponder({});
  }

  // Which sends the host refuses for the rate limit (none until set).
  void refuseWhen(std::function<bool(const HostCall&)> refuse) {
    std::lock_guard lock(mutex_);
    refuse_ = std::move(refuse);
  }
  void refuseGroupAUntilToldOtherwise() {
    refuseWhen([](const HostCall& call) { return call.target == kGroupA; });
  }
  // What the host does inside each call before it answers.
  void duringEachCall(std::function<void(const HostCall&)> during) {
    std::lock_guard lock(mutex_);
    during_ = std::move(during);
  }

  // A send, its outcome noted in `outcomes` under its text.
  void sendTo(ChatKind kind, const std::string& target, const std::string& text, const std::string& reference = "r") {
    state.outbox.send({kind, target, text, reference}, [this, text](Delivery delivery) {
      std::lock_guard lock(mutex_);
      outcomes_.emplace_back(text, delivery);
    });
  }
  void sendToGroup(const std::string& group, const std::string& text, const std::string& reference = "r") {
    sendTo(ChatKind::kGroup, group, text, reference);
  }

  std::vector<std::pair<std::string, Delivery>> outcomes() {
    std::lock_guard lock(mutex_);
    return outcomes_;
  }
  // When the host received each call (a log line too).
  std::vector<std::chrono::milliseconds> sendTimes() {
    std::lock_guard lock(mutex_);
    return sendTimes_;
  }
  std::vector<std::thread::id> sendThreads() {
    std::lock_guard lock(mutex_);
    return sendThreads_;
  }

  // Once the worker waits, moves the clock on by `by` and waits for `calls` host calls.
  void advanceWorker(std::chrono::milliseconds by, size_t calls = 0) {
    ASSERT_TRUE(clock.awaitWaiting(1));
    clock.advance(by);
    if (calls > 0) {
      ASSERT_TRUE(waitForCalls(calls, std::chrono::seconds(20)));
    }
  }
  bool workerLeaves() {
    return waitUntil([&] { return !state.outbox.workerRunning(); }, std::chrono::seconds(20));
  }

 private:
  std::mutex mutex_;
  std::function<bool(const HostCall&)> refuse_;
  std::function<void(const HostCall&)> during_;
  std::vector<std::pair<std::string, Delivery>> outcomes_;
  std::vector<std::chrono::milliseconds> sendTimes_;
  std::vector<std::thread::id> sendThreads_;
};

}  // namespace corvalin::monitor
