/*
 * Matches each send against a list of open refusals, under one mutex. A refusal starts out held by
 * its thread and is released when that thread sends another message or its export call returns.
 */
#include "devhost/resend_tracker.h"

#include <algorithm>

namespace corvalin::devhost {

bool ResendTracker::noteSend(const std::string& message, std::thread::id thread, bool refused) {
  std::lock_guard lock(mutex_);
  for (Refusal& r : open_) {
    if (r.thread == thread && r.message != message) r.held = false;
  }
  // The thread's own held refusal is preferred; a released one, from whichever thread, comes
  // second.
  auto repeated = std::find_if(open_.begin(), open_.end(),
                               [&](const Refusal& r) { return r.message == message && r.thread == thread && r.held; });
  if (repeated == open_.end()) {
    repeated =
        std::find_if(open_.begin(), open_.end(), [&](const Refusal& r) { return r.message == message && !r.held; });
  }
  const bool resend = repeated != open_.end();
  // One refusal accounts for one resend; a resend refused again opens a new entry below.
  if (resend) open_.erase(repeated);
  if (refused) open_.push_back({message, thread, true});
  return resend;
}

void ResendTracker::exportReturned(std::thread::id thread) {
  std::lock_guard lock(mutex_);
  for (Refusal& r : open_) {
    if (r.thread == thread) r.held = false;
  }
}

void ResendTracker::clear() {
  std::lock_guard lock(mutex_);
  open_.clear();
}

}  // namespace corvalin::devhost
