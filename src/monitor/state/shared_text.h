// A text that several threads read and replace: readers get their own copy, so no reader
// ever holds a text that another thread has released.
#pragma once

#include <string>
#include <string_view>

#include "os/mutex.h"

namespace corvalin::monitor {

class SharedText {
 public:
  std::string get() const EXCLUDES(mutex_) {
    os::MutexLock lock(mutex_);
    return text_;
  }
  void set(std::string_view text) EXCLUDES(mutex_) {
    std::string fresh(text);
    os::MutexLock lock(mutex_);
    text_.swap(fresh);
  }
  bool equals(std::string_view other) const EXCLUDES(mutex_) {
    os::MutexLock lock(mutex_);
    return text_ == other;
  }

 private:
  mutable os::Mutex mutex_;
  std::string text_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
