#include "monitor/registry/registry_commands.h"

#include <optional>

#include "monitor/delivery/reply.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

constexpr char kNoSuchId[] = "ID不存在，请重新输入";
constexpr size_t kTargetPart = 0;
constexpr size_t kMessageIdPart = 1;
constexpr size_t kKindPart = 2;

std::string_view withoutCommandWord(std::string_view text, std::string_view word) { return text.substr(word.size()); }

// The entry the id text names, or nothing (the id answer already given) when the number is
// out of range or the key holds no entry of three parts.
std::optional<std::vector<std::string>> lookUp(PluginState& state, const ChatMessage& message,
                                               std::string_view idText) {
  const datafiles::DataFolder folder = state.dataFolder();
  const int id = TextToInt(idText);
  if (state.replyRegistry.count(folder) < id || id < 1) {
    reply(state, message, kNoSuchId);
    return std::nullopt;
  }
  std::vector<std::string> parts = state.replyRegistry.entry(folder, idText);
  if (message.kind == ChatKind::kPrivate) {
    os::MutexLock lock(state.lastReplyEntryMutex);
    state.lastReplyEntry = parts;
  }
  if (parts.size() <= kKindPart) {
    reply(state, message, kNoSuchId);
    return std::nullopt;
  }
  return parts;
}

std::string_view deliveryAnswer(Delivery delivery) {
  switch (delivery) {
    case Delivery::kDelivered:
      return "发送成功";
    case Delivery::kUnavailable:
      return "发送失败：发送接口不可用";
    case Delivery::kGivenUp:
      break;
  }
  return "发送失败：接口调用超过频率限制";
}

ChatKind entryKind(const std::vector<std::string>& parts) {
  return parts[kKindPart] == registryKindText(ChatKind::kPrivate) ? ChatKind::kPrivate : ChatKind::kGroup;
}

}  // namespace

void replyByNumber(PluginState& state, const ChatMessage& message) {
  const std::vector<std::string> words = SplitText(withoutCommandWord(message.text, "回复"), " ");
  if (words.size() <= 1) {
    reply(state, message, "格式有误，请重新输入");
    return;
  }
  std::string content = words[1];
  for (size_t i = 2; i < words.size(); ++i) content += " " + words[i];
  const auto parts = lookUp(state, message, words[0]);
  if (!parts) return;
  // The master learns how the delivery ended, once it has: at once, or after its resends.
  sendToChat(state, entryKind(*parts), (*parts)[kTargetPart], content, (*parts)[kMessageIdPart],
             [&state, message](Delivery delivery) { reply(state, message, deliveryAnswer(delivery)); });
}

void queryEntry(PluginState& state, const ChatMessage& message) {
  const auto parts = lookUp(state, message, withoutCommandWord(message.text, "查询"));
  if (!parts) return;
  if (entryKind(*parts) == ChatKind::kPrivate) {
    reply(state, message, "消息类型：好友");
    reply(state, message, "好友ID：" + (*parts)[kTargetPart]);
  } else {
    reply(state, message, "消息类型：群聊");
    reply(state, message, "群聊ID：" + (*parts)[kTargetPart]);
  }
  reply(state, message, "消息ID：" + (*parts)[kMessageIdPart]);
}

void clearRegistry(PluginState& state, const ChatMessage& message) {
  reply(state, message, state.replyRegistry.clear(state.dataFolder()) ? "删除成功" : kDataFileFailedAnswer);
}

}  // namespace corvalin::monitor
