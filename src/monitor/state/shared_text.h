// A text that several threads read and replace: readers get their own copy, so no reader
// ever holds a text that another thread has released.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace corvalin::monitor {

class SharedText {
 public:
  std::string get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void set(std::string_view text) {
    std::string fresh(text);
    std::lock_guard lock(mutex_);
    text_.swap(fresh);
  }
  bool equals(std::string_view other) const {
    std::lock_guard lock(mutex_);
    return text_ == other;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace corvalin::monitor
