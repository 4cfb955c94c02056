// One call of a host operation as the dev host saw it, and the queue in which the scenario
// runner receives them in the order they happened.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvalin::devhost {

struct HostArgument {
  std::string text;     // code page 936 bytes; an integer or boolean as its decimal text
  bool isNull = false;  // a null pointer where a text was due: the plugin must never pass one
};

struct HostCall {
  size_t operation = 0;
  std::vector<HostArgument> args;
  std::string response;  // what the host answered (code page 936), for text results
  bool refused = false;  // a send the host answered with the platform's rate limit
  bool resend = false;   // a send that repeats a refused one
};

class HostCallQueue {
 public:
  void push(HostCall call);
  // The oldest call not yet taken, waiting up to `timeout` for one to arrive.
  std::optional<HostCall> next(std::chrono::milliseconds timeout);
  void clear();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<HostCall> calls_;
};

}  // namespace corvalin::devhost
