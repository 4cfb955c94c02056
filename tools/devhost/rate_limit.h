// When the dev host answers a send with the platform's rate limit instead of delivering it:
// the first K sends, every send for a while, every send to certain targets. The rules may
// change while the plugin runs; any thread may ask.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace corvalin::devhost {

struct RateLimitRules {
  int firstSends = 0;                   // refuse this many sends from the start
  std::chrono::milliseconds period{0};  // refuse every send for this long from the start
  std::set<std::string> targets;        // refuse every send to these (code page 936)
};

class RateLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit RateLimiter(Clock now = &std::chrono::steady_clock::now);

  // These rules from now on: the counted sends and the period start now.
  void reset(const RateLimitRules& rules);
  void refuseNext(int sends);
  void refuseFor(std::chrono::milliseconds period);
  void refuseTarget(const std::string& target);
  // Refuses nothing from now on.
  void lift();

  // True when a send to `target` is refused now. Every send counts against the first K,
  // whether or not another rule refuses it too.
  bool refuses(const std::string& target);

 private:
  Clock now_;
  std::mutex mutex_;
  int sendsLeft_ = 0;
  std::chrono::steady_clock::time_point refuseUntil_{};
  std::set<std::string> targets_;
};

}  // namespace corvalin::devhost
