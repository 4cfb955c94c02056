// Host functions for tests: real functions with the host's calling convention that record
// every call (which function, and each argument read as the host reads it) and return a
// result of the requested kind.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gateway/host_abi.h"
#include "gateway/host_operation.h"

namespace corvalin::gateway::testing {

struct RecordedCall {
  std::size_t function = 0;
  // Texts as the host read them; null pointers as "<null>", other words in decimal.
  std::vector<std::string> arguments;
  bool operator==(const RecordedCall&) const = default;
};

class CallLog {
 public:
  void add(RecordedCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<RecordedCall> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<RecordedCall> calls_;
};

inline CallLog& callLog() {
  static CallLog log;
  return log;
}

// What a text-returning recorder answers: the function's number, so that the result shows
// which function ran.
inline std::string recordedResult(std::size_t function) { return std::string("回执").append(std::to_string(function)); }

template <ArgumentKind K>
std::string readArgument(HostWord word) {
  if constexpr (K == ArgumentKind::kText || K == ArgumentKind::kTextList) {
    const char* text = reinterpret_cast<const char*>(word);
    return text ? std::string(text) : std::string("<null>");
  } else {
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(word)));
  }
}

template <ArgumentKind>
using WordFor = HostWord;

// Function number `function`: records its arguments read by their kinds; a text result is
// recordedResult(function), a boolean result 2, an integer result -1.
template <std::size_t function, ResultKind R, ArgumentKind... K>
HostWord CORVALIN_HOST_CALL recordingFunction(WordFor<K>... words) {
  callLog().add({function, {readArgument<K>(words)...}});
  if constexpr (R == ResultKind::kText) {
    static const std::string result = recordedResult(function);
    return reinterpret_cast<HostWord>(result.c_str());
  } else if constexpr (R == ResultKind::kBoolean) {
    return 2;
  } else if constexpr (R == ResultKind::kInteger) {
    return static_cast<HostWord>(-1);
  } else {
    return 0;
  }
}

template <std::size_t function, ResultKind R, ArgumentKind... K>
HostWord recorderAddress() {
  return reinterpret_cast<HostWord>(&recordingFunction<function, R, K...>);
}

}  // namespace corvalin::gateway::testing
