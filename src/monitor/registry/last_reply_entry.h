// The ":"-separated parts of the registry entry last read by a one-to-one 回复 or 查询, which
// the plugin keeps as the description's `lastReplyEntry`. Replaced under a lock: a reader
// never sees a half-replaced list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "os/mutex.h"

namespace corvalin::monitor {

class LastReplyEntry {
 public:
  void set(std::vector<std::string> parts) EXCLUDES(mutex_) {
    os::MutexLock lock(mutex_);
    parts_.swap(parts);
  }
  std::vector<std::string> get() const EXCLUDES(mutex_) {
    os::MutexLock lock(mutex_);
    return parts_;
  }

 private:
  mutable os::Mutex mutex_;
  std::vector<std::string> parts_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
