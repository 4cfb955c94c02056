/*
 * Decides send by send whether to refuse, from a counter, a deadline and a set of targets that one
 * mutex guards. The clock is read before the lock is taken, so the caller's clock function never
 * runs under it.
 */
#include "devhost/rate_limit.h"

namespace corvalin::devhost {

RateLimiter::RateLimiter(Clock now) : now_(std::move(now)) {}

void RateLimiter::reset(const RateLimitRules& rules) {
  const auto now = now_();
  std::lock_guard lock(mutex_);
  sendsLeft_ = rules.firstSends;
  refuseUntil_ = now + rules.period;
  targets_ = rules.targets;
}

void RateLimiter::refuseNext(int sends) {
  std::lock_guard lock(mutex_);
  sendsLeft_ = sends;
}

void RateLimiter::refuseFor(std::chrono::milliseconds period) {
  const auto now = now_();
  std::lock_guard lock(mutex_);
  refuseUntil_ = now + period;
}

void RateLimiter::refuseTarget(const std::string& target) {
  std::lock_guard lock(mutex_);
  targets_.insert(target);
}

// Empty rules set the counter to 0, the deadline to the present and clear the targets; the
// deadline itself is no longer refused, as refuses compares with a strict less-than.
void RateLimiter::lift() { reset({}); }

bool RateLimiter::refuses(const std::string& target) {
  const auto now = now_();
  std::lock_guard lock(mutex_);
  const bool counted = sendsLeft_ > 0;
  if (counted) --sendsLeft_;
  return counted || now < refuseUntil_ || targets_.count(target) > 0;
}

}  // namespace corvalin::devhost
