#include "gateway/host_gateway.h"

#include <utility>

#include "gateway/host_call.h"
#include "gateway/host_operations.h"
#include "os/mutex.h"

namespace corvalin::gateway {

using namespace operations;

// The table in force. A load replaces the pointer and never touches a table that is out: a
// reader keeps its own hold, and the last one to let a table go frees it.
struct HostGateway::Tables {
  os::Mutex mutex;
  std::shared_ptr<const json::JsonObject> current GUARDED_BY(mutex) = std::make_shared<const json::JsonObject>();
};

HostGateway::HostGateway() : tables_(std::make_shared<Tables>()) {}

HostGateway::HostGateway(const HostGateway& other) = default;

HostGateway::~HostGateway() = default;

bool HostGateway::loadTable(std::string_view text) {
  if (text.empty()) return true;
  auto fresh = std::make_shared<json::JsonObject>();
  const bool parsed = static_cast<bool>(fresh->parse(text));
  std::shared_ptr<const json::JsonObject> published = parsed ? std::move(fresh) : std::make_shared<json::JsonObject>();
  std::shared_ptr<const json::JsonObject> replaced;  // freed outside the lock, unless a call still holds it
  os::MutexLock lock(tables_->mutex);
  replaced = std::exchange(tables_->current, std::move(published));
  return parsed;
}

std::shared_ptr<const json::JsonObject> HostGateway::currentTable() const {
  os::MutexLock lock(tables_->mutex);
  return tables_->current;
}

// On Win32 the word keeps the low 32 bits of the table's value; natively the whole address.
HostWord HostGateway::resolveOperation(std::u16string_view name) const {
  return static_cast<HostWord>(currentTable()->getIntegerW(name));
}

// The operation is a template argument, so its result type is fixed at compile time and deduced
// through auto; the definition must therefore stay above the methods that use it.
template <const auto& operation, typename... Arguments>
auto HostGateway::call(const Arguments&... arguments) const {
  // The lambda captures by reference, which holds because callHost runs it before returning.
  return callHost(
      operation, [&] { return resolveOperation(operation.wideName); }, arguments...);
}

// Separates two cases that call merges: address 0 gives nullopt, while a null text from the host
// gives an optional holding the empty string.
template <const auto& operation, typename... Arguments>
auto HostGateway::tryCall(const Arguments&... arguments) const {
  return callHostIfAvailable(
      operation, [&] { return resolveOperation(operation.wideName); }, arguments...);
}

std::string HostGateway::writeLog(std::string_view text) const { return call<kWriteLog>(text); }

bool HostGateway::isLoggedIn() const { return call<kIsLoggedIn>(); }

std::string HostGateway::getBotId() const { return call<kGetBotId>(); }

std::string HostGateway::getBotName() const { return call<kGetBotName>(); }

std::string HostGateway::getBotAppId() const { return call<kGetBotAppId>(); }

std::string HostGateway::sendGroupMessage(std::string_view target, std::string_view content, std::string_view third,
                                          std::string_view reference) const {
  return call<kSendGroupMessage>(target, content, third, reference);
}

// Eight arguments reach kMaxHostArguments; a ninth would fail the static_assert in
// invokeOperation.
std::string HostGateway::sendGroupThumbnailArk(std::string_view a, std::string_view b, std::string_view c,
                                               std::string_view d, std::string_view e, std::string_view f,
                                               std::string_view g, std::string_view h) const {
  return call<kSendGroupThumbnailArk>(a, b, c, d, e, f, g, h);
}

std::string HostGateway::sendGroupVoice(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendGroupVoice>(a, b, c);
}

std::string HostGateway::sendGroupVideo(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendGroupVideo>(a, b, c);
}

std::string HostGateway::sendGroupRichMedia(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendGroupRichMedia>(a, b, c);
}

// markdownParameterText turns the whole vector into one text, so the host gets six words however
// many parameters there are.
std::string HostGateway::sendGroupMarkdown(std::string_view text1, std::string_view text2, std::string_view text3,
                                           const std::vector<std::string>& parameters, std::string_view text5,
                                           std::string_view text6) const {
  return call<kSendGroupMarkdown>(text1, text2, text3, parameters, text5, text6);
}

std::string HostGateway::sendPrivateMessage(std::string_view target, std::string_view content, std::string_view third,
                                            std::string_view reference) const {
  return call<kSendPrivateMessage>(target, content, third, reference);
}

std::string HostGateway::sendPrivateVoice(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendPrivateVoice>(a, b, c);
}

std::string HostGateway::sendPrivateVideo(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendPrivateVideo>(a, b, c);
}

std::string HostGateway::sendPrivateRichMedia(std::string_view a, std::string_view b, std::string_view c) const {
  return call<kSendPrivateRichMedia>(a, b, c);
}

std::string HostGateway::sendPrivateMarkdown(std::string_view text1, std::string_view text2, std::string_view text3,
                                             const std::vector<std::string>& parameters, std::string_view text5,
                                             std::string_view text6) const {
  return call<kSendPrivateMarkdown>(text1, text2, text3, parameters, text5, text6);
}

std::string HostGateway::sendChannelMessage(std::string_view a, std::string_view b, std::string_view c,
                                            std::string_view d) const {
  return call<kSendChannelMessage>(a, b, c, d);
}

std::string HostGateway::getLatestMessageId() const { return call<kGetLatestMessageId>(); }

// The result is dropped, so a caller cannot tell whether the host was called.
void HostGateway::setLatestMessageId(std::string_view id) const { call<kSetLatestMessageId>(id); }

// The value is sign-extended to the word: -1 arrives as 0xFFFFFFFF where words have 32 bits.
std::string HostGateway::answerInteraction(std::string_view eventId, int32_t value) const {
  return call<kAnswerInteraction>(eventId, value);
}

std::string HostGateway::getHostOnlineInfo() const { return call<kGetHostOnlineInfo>(); }

std::string HostGateway::getCachedGroups() const { return call<kGetCachedGroups>(); }

// The low 32 bits of the host's word are read as signed, so 0xFFFFFFFF gives -1; 0 can also mean
// that no call was made.
int32_t HostGateway::recallPrivateMessage(std::string_view a, std::string_view b) const {
  return call<kRecallPrivateMessage>(a, b);
}

int32_t HostGateway::recallGroupMessage(std::string_view a, std::string_view b) const {
  return call<kRecallGroupMessage>(a, b);
}

int32_t HostGateway::recallChannelMessage(std::string_view a, std::string_view b, bool c) const {
  return call<kRecallChannelMessage>(a, b, c);
}

namespace {

SendOutcome outcomeOf(const std::optional<std::string>& answer) {
  if (!answer) return SendOutcome::kUnavailable;
  return isRateLimitAnswer(*answer) ? SendOutcome::kRateLimited : SendOutcome::kDelivered;
}

}  // namespace

SendOutcome HostGateway::trySendGroupMessage(std::string_view target, std::string_view content, std::string_view third,
                                             std::string_view reference) const {
  return outcomeOf(tryCall<kSendGroupMessage>(target, content, third, reference));
}

SendOutcome HostGateway::trySendPrivateMessage(std::string_view target, std::string_view content,
                                               std::string_view third, std::string_view reference) const {
  return outcomeOf(tryCall<kSendPrivateMessage>(target, content, third, reference));
}

}  // namespace corvalin::gateway
