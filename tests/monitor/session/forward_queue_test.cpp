// The forward queue: while one thread serves, the forwards that come wait and are served
// together, in the order they came, by the next thread to serve; what serving throws reaches
// every forward of its batch.
#include "monitor/session/forward_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;

class ForwardQueueTest : public MonitorTest {
 protected:
  // The first batch is held until release(); every batch's message ids are noted, and a
  // batch holding `failing` throws.
  ForwardQueue::Serve serve() {
    return [this](const std::vector<PendingForward*>& batch) {
      std::unique_lock lock(mutex_);
      std::vector<std::string> ids;
      for (const PendingForward* forward : batch) ids.push_back(forward->message.messageId);
      batches_.push_back(ids);
      if (batches_.size() == 1) {
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
      for (const std::string& id : ids)
        if (id == failing_) throw std::runtime_error("serving failed");
    };
  }
  void awaitFirstBatch() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 20s, [this] { return !batches_.empty(); }));
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Runs a forward of message `id` on a thread of its own; `threw` learns whether serving it threw.
  std::thread forwardOnThread(const std::string& id, bool* threw = nullptr) {
    return std::thread([this, id, threw] {
      const ChatMessage message{ChatKind::kGroup, "G", "U", id, "hi"};
      const SessionRecord session{"M", "假"};
      PendingForward forward{message, session, std::nullopt};
      try {
        queue.run(forward, serve());
      } catch (const std::runtime_error&) {
        if (threw) *threw = true;
      }
    });
  }
  bool awaitWaiting(size_t count) {
    return waitUntil([&] { return queue.waiting() == count; }, 20s);
  }
  std::vector<std::vector<std::string>> batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }

  ForwardQueue queue;
  std::string failing_;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::string>> batches_;
  bool released_ = false;
};

TEST_F(ForwardQueueTest, ForwardsThatComeWhileOneIsServedAreServedTogetherInTheOrderTheyCame) {
  std::thread first = forwardOnThread("a");
  awaitFirstBatch();
  std::thread second = forwardOnThread("b");
  ASSERT_TRUE(awaitWaiting(1));
  std::thread third = forwardOnThread("c");
  ASSERT_TRUE(awaitWaiting(2));
  release();
  for (std::thread* t : {&first, &second, &third}) t->join();
  EXPECT_EQ(batches(), (std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}}));
}

TEST_F(ForwardQueueTest, WhatServingABatchThrowsReachesEachOfItsForwardsAndNoOther) {
  failing_ = "c";
  bool threw[3] = {false, false, false};
  std::thread first = forwardOnThread("a", &threw[0]);
  awaitFirstBatch();
  std::thread second = forwardOnThread("b", &threw[1]);
  ASSERT_TRUE(awaitWaiting(1));
  std::thread third = forwardOnThread("c", &threw[2]);
  ASSERT_TRUE(awaitWaiting(2));
  release();
  for (std::thread* t : {&first, &second, &third}) t->join();
  EXPECT_FALSE(threw[0]);
  EXPECT_TRUE(threw[1]);
  EXPECT_TRUE(threw[2]);
  // The queue serves on afterwards.
  std::thread later = forwardOnThread("d");
  later.join();
  EXPECT_EQ(batches().back(), std::vector<std::string>{"d"});
}

}  // namespace
}  // namespace corvalin::monitor
