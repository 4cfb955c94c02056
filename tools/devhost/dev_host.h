// The substitute host: answers the plugin's calls of the 25 operations, shows each one in
// the transcript and, while a scenario runs, queues it for the runner's expectations.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>

#include "devhost/host_call.h"
#include "devhost/host_functions.h"
#include "devhost/rate_limit.h"
#include "devhost/resend_tracker.h"
#include "loader/host_answers.h"

namespace corvalin::devhost {

class Transcript;

// What a real host may do that the plugin has to live with.
struct HostBehaviour {
  RateLimitRules rateLimit;            // which sends answer the platform's rate limit
  std::chrono::milliseconds delay{0};  // every host function takes this long
  std::set<size_t> unavailable;        // operations left out of the table
};

// The response text (code page 936) a send gets while the platform limits the rate.
extern const char kRateLimitResponse[];

class DevHost final : public HostHandler {
 public:
  explicit DevHost(Transcript& transcript);
  ~DevHost() override;
  DevHost(const DevHost&) = delete;
  DevHost& operator=(const DevHost&) = delete;

  // A host as at its start: the rate limit's count and period start now, no refusal is
  // remembered. The unavailable operations take effect with the next table.
  void setBehaviour(const HostBehaviour& behaviour);
  // Changes take effect at once.
  RateLimiter& rateLimit() { return rateLimit_; }
  void setDelay(std::chrono::milliseconds delay);
  void setUnavailable(size_t operation, bool unavailable);

  // The function table for Init, without the unavailable operations.
  std::string functionTable() const;

  // Calls go to `queue` as well as to the transcript; null stops queueing.
  void recordInto(HostCallQueue* queue);

  // The plugin driver says when an export call returns on this thread, and when the plugin
  // is unloaded, so that resends are told from first sends.
  void exportReturned();
  void pluginUnloaded();

  Word onHostCall(size_t operation, const Word* args) override;

 private:
  std::string respond(size_t operation, HostCall* call);

  Transcript& transcript_;
  std::atomic<HostCallQueue*> queue_{nullptr};
  std::atomic<long long> delayMs_{0};
  std::atomic<unsigned> sendCount_{0};
  RateLimiter rateLimit_;
  ResendTracker resends_;
  loader::HostAnswers answers_;
  mutable std::mutex mutex_;  // guards unavailable_ and latestMessageId_
  std::set<size_t> unavailable_;
  std::string latestMessageId_;
};

}  // namespace corvalin::devhost
