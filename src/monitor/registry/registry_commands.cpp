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
std::optional<std::vector<std::string>> lookUp(const RegistryContext& registry, const ChatMessage& message,
                                               std::string_view idText) {
  const datafiles::DataFolder& folder = registry.folder;
  const int id = TextToInt(idText);
  if (registry.registry.count(folder) < id || id < 1) {
    reply(registry.outbox, message, kNoSuchId);
    return std::nullopt;
  }
  std::vector<std::string> parts = registry.registry.entry(folder, idText);
  if (message.kind == ChatKind::kPrivate) registry.lastEntry.set(parts);
  if (parts.size() <= kKindPart) {
    reply(registry.outbox, message, kNoSuchId);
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

void replyByNumber(const RegistryContext& registry, const ChatMessage& message) {
  const std::vector<std::string> words = SplitText(withoutCommandWord(message.text, "回复"), " ");
  if (words.size() <= 1) {
    reply(registry.outbox, message, "格式有误，请重新输入");
    return;
  }
  std::string content = words[1];
  for (size_t i = 2; i < words.size(); ++i) content += " " + words[i];
  const auto parts = lookUp(registry, message, words[0]);
  if (!parts) return;
  // The master learns how the delivery ended, once it has: at once, or after its resends (on
  // the thread that settles the send, so the answer keeps the outbox, not the context).
  sendToChat(
      registry.outbox, entryKind(*parts), (*parts)[kTargetPart], content, (*parts)[kMessageIdPart],
      [outbox = &registry.outbox, message](Delivery delivery) { reply(*outbox, message, deliveryAnswer(delivery)); });
}

void queryEntry(const RegistryContext& registry, const ChatMessage& message) {
  const auto parts = lookUp(registry, message, withoutCommandWord(message.text, "查询"));
  if (!parts) return;
  if (entryKind(*parts) == ChatKind::kPrivate) {
    reply(registry.outbox, message, "消息类型：好友");
    reply(registry.outbox, message, "好友ID：" + (*parts)[kTargetPart]);
  } else {
    reply(registry.outbox, message, "消息类型：群聊");
    reply(registry.outbox, message, "群聊ID：" + (*parts)[kTargetPart]);
  }
  reply(registry.outbox, message, "消息ID：" + (*parts)[kMessageIdPart]);
}

void clearRegistry(const RegistryContext& registry, const ChatMessage& message) {
  reply(registry.outbox, message, registry.registry.clear(registry.folder) ? "删除成功" : kDataFileFailedAnswer);
}

}  // namespace corvalin::monitor
