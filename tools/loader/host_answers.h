// The texts a host hands back from its functions. The plugin copies an answer right after the
// call returns, so the text must outlive the call: each distinct text is kept once, at a fixed
// address, for as long as the host runs. Not thread-local storage, which the runtime would
// have to tear down on each plugin thread that ends, and which a process that exits while a
// plugin thread is ending can be left waiting for.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace corvalin::loader {

class HostAnswers {
 public:
  const char* keep(std::string_view text) {
    std::lock_guard lock(mutex_);
    return texts_.emplace(text).first->c_str();
  }

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> texts_;
};

}  // namespace corvalin::loader
