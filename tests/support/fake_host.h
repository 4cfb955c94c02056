// A host for tests: the operations the plugin calls (输出日志, 发送群消息, 发送单聊消息,
// 回应互动事件) as native host functions whose addresses go into a host function table.
// Every call is recorded with the texts the host received; what each call answers can be
// chosen. Host functions carry no context, so there is one fake host per process.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvalin::testing {

inline constexpr char kWriteLog[] = "输出日志";
inline constexpr char kSendGroup[] = "发送群消息";
inline constexpr char kSendPrivate[] = "发送单聊消息";
inline constexpr char kAnswerInteraction[] = "回应互动事件";

// The host's answer to a send that the platform's rate limit refused.
inline constexpr char kRateLimitAnswer[] = "{\"code\":22,\"message\":\"接口调用超过频率限制\"}";

struct HostCall {
  std::string operation;  // the table name of the operation
  std::string target;     // 发送…: the target; 回应互动事件: the event id
  std::string text;       // 发送…: the content; 输出日志: the line
  std::string third;      // 发送…: the third text
  std::string reference;  // 发送…: the id the message answers
  int32_t number = 0;     // 回应互动事件: the integer
  friend bool operator==(const HostCall&, const HostCall&) = default;
};

// Readable in test failures: the texts in UTF-8.
void PrintTo(const HostCall& call, std::ostream* out);

// Shorthands for expectations.
HostCall privateSend(std::string_view target, std::string_view text, std::string_view reference);
HostCall groupSend(std::string_view target, std::string_view text, std::string_view reference);
HostCall logLine(std::string_view text);

class FakeHost {
 public:
  using Responder = std::function<std::string(const HostCall&)>;

  static FakeHost& instance();

  // The host function table naming every operation above (code page 936 JSON text).
  std::string tableText() const;

  // Forgets the recorded calls and answers every call with the empty text again.
  void reset();
  // What the host function returns for a call (it is given the call as recorded).
  void setResponder(Responder responder);

  std::vector<HostCall> calls() const;
  std::vector<HostCall> callsOf(std::string_view operation) const;

  // For the host functions: records the call and returns its answer.
  std::string record(HostCall call);

 private:
  FakeHost() = default;

  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
  Responder responder_;
};

}  // namespace corvalin::testing
