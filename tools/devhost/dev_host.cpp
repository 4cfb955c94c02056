/*
 * Turns each raw host call into an answer. onHostCall copies the argument words into texts, waits
 * the set delay, has respond pick the answer, then hands the finished call to the transcript and,
 * if one is set, the queue. For a send, respond asks the rate limiter first and passes its verdict
 * on to the resend tracker. Calls can arrive on several threads while settings change, so the
 * queue pointer, delay and send counter are atomics, and mutex_ guards the unavailable set and the
 * latest message id.
 */
#include "devhost/dev_host.h"

#include <cstdint>
#include <thread>

#include "devhost/host_operations.h"
#include "devhost/transcript.h"

namespace corvalin::devhost {

const char kRateLimitResponse[] = "{\"message\":\"接口调用超过频率限制\"}";

namespace {

// A null text pointer and an empty text both give "", so isNull alone tells them apart. Numbers
// keep their low 32 bits, read as signed: the word 0xFFFFFFFF becomes "-1".
HostArgument argumentOf(ArgKind kind, Word word) {
  if (kind != ArgKind::kText) {
    // Integers and booleans are 32-bit words on the plugin's side.
    return {std::to_string(static_cast<int32_t>(static_cast<uint32_t>(word))), false};
  }
  const char* text = reinterpret_cast<const char*>(word);
  if (!text) return {"", true};
  return {text, false};
}

// The message a send carries, to tell its resends: the operation and every argument.
std::string messageKey(const HostCall& call) {
  // The separator keeps the argument borders: "ab", "c" and "a", "bc" would otherwise give the
  // same key.
  std::string key = std::to_string(call.operation);
  for (const HostArgument& arg : call.args) key.append("\x1f").append(arg.text);
  return key;
}

}  // namespace

DevHost::DevHost(Transcript& transcript) : transcript_(transcript) { installHostHandler(this); }

DevHost::~DevHost() { installHostHandler(nullptr); }

void DevHost::setBehaviour(const HostBehaviour& behaviour) {
  rateLimit_.reset(behaviour.rateLimit);
  resends_.clear();
  setDelay(behaviour.delay);
  std::lock_guard lock(mutex_);
  unavailable_ = behaviour.unavailable;
}

void DevHost::setDelay(std::chrono::milliseconds delay) { delayMs_.store(delay.count()); }

void DevHost::setUnavailable(size_t operation, bool unavailable) {
  std::lock_guard lock(mutex_);
  if (unavailable) {
    unavailable_.insert(operation);
  } else {
    unavailable_.erase(operation);
  }
}

std::string DevHost::functionTable() const {
  std::lock_guard lock(mutex_);
  return hostFunctionTable(unavailable_);
}

// The queue is not owned and must outlive calls that have already loaded its address.
void DevHost::recordInto(HostCallQueue* queue) { queue_.store(queue); }

void DevHost::exportReturned() { resends_.exportReturned(std::this_thread::get_id()); }

void DevHost::pluginUnloaded() { resends_.clear(); }

Word DevHost::onHostCall(size_t operation, const Word* args) {
  const OperationSignature& signature = kOperations[operation];
  HostCall call;
  call.operation = operation;
  for (int i = 0; i < signature.arity; ++i) call.args.push_back(argumentOf(signature.args[i], args[i]));

  if (const long long ms = delayMs_.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The answer comes first because respond also sets refused and resend, which the transcript and
  // queue receive with the call.
  call.response = respond(operation, &call);
  transcript_.hostCall(call);
  if (HostCallQueue* queue = queue_.load()) queue->push(call);

  switch (signature.result) {
    case ResultKind::kText:
      // call dies on return, so the plugin gets the address of text held by answers_.
      return reinterpret_cast<Word>(answers_.keep(call.response));
    case ResultKind::kBoolean:
    case ResultKind::kInteger:
      return 1;
    case ResultKind::kNothing:
      return 0;
  }
  return 0;
}

std::string DevHost::respond(size_t operation, HostCall* call) {
  if (isSendOperation(operation)) {
    // Refused sends use up a number too: if the second of three is refused, the ids are devhost-1
    // and devhost-3.
    const unsigned n = ++sendCount_;
    call->refused = rateLimit_.refuses(call->args.empty() ? std::string() : call->args[0].text);
    call->resend = resends_.noteSend(messageKey(*call), std::this_thread::get_id(), call->refused);
    if (call->refused) return kRateLimitResponse;
    return "{\"id\":\"devhost-" + std::to_string(n) + "\",\"message\":\"ok\"}";
  }
  switch (operation) {
    case kGetBotId:
      return "100000001";
    case kGetBotName:
      return "开发主机机器人";
    case kGetBotAppId:
      return "102000001";
    case kGetLatestMessageId: {
      std::lock_guard lock(mutex_);
      return latestMessageId_;
    }
    case kSetLatestMessageId: {
      std::lock_guard lock(mutex_);
      latestMessageId_ = call->args[0].text;
      return {};
    }
    case kAnswerInteraction:
      return "{\"message\":\"ok\"}";
    case kGetHostOnlineInfo:
      return "{\"online\":true}";
    case kGetCachedGroups:
      return "[]";
    default:
      return {};
  }
}

}  // namespace corvalin::devhost
