#include "monitor/session/forwarding.h"

#include "monitor/session/monitoring_session.h"
#include "monitor/text/chat_frame.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

// Ids show without their last 11 bytes.
constexpr size_t kHiddenIdBytes = 11;

// Registers the batch's messages in the order they came, then claims their sends in the order
// of their numbers.
void numberAndClaim(const ForwardContext& forward, const std::vector<PendingForward*>& batch) {
  const SessionContext& session = forward.session;
  std::vector<std::vector<std::string>> entries;
  for (const PendingForward* pending : batch) {
    const ChatMessage& message = pending->message;
    entries.push_back({message.replyTarget(), message.messageId, std::string(registryKindText(message.kind))});
  }
  const std::vector<std::optional<int>> numbers = forward.registry.addAll(session.folder, entries);
  std::vector<OutboundMessage> messages;
  for (size_t i = 0; i < batch.size(); ++i) {
    // Forwarded also when the registry could not record it, so the message itself is not lost;
    // it then shows the number 0, which 回复 and 查询 refuse, not one that a later forward will
    // take.
    messages.push_back(
        sessionMessage(session, batch[i]->session, forwardText(batch[i]->message, numbers[i].value_or(0))));
  }
  std::vector<Outbox::Claim> claims = session.outbox.claim(std::move(messages));
  for (size_t i = 0; i < batch.size(); ++i) batch[i]->claim = std::move(claims[i]);
}

}  // namespace

std::string forwardText(const ChatMessage& message, int number) {
  const std::string rule = kFrameRule;
  std::string text = rule + "\r\n";
  if (message.kind == ChatKind::kGroup) {
    text += "┃收到群聊消息\r\n" + rule + "\r\n┃消息来源：\r\n" + ShortId(message.groupId, kHiddenIdBytes) + "\r\n";
  } else {
    text += "┃收到好友消息\r\n" + rule + "\r\n";
  }
  text += "┃消息触发者：" + ShortId(message.senderId, kHiddenIdBytes) + "\r\n" + rule + "\r\n┃消息内容：" +
          message.text + "\r\n" + rule + "\r\n┃可用「回复" + std::to_string(number) + "  xxx」来回复\r\n" + rule;
  return text;
}

void forwardMessage(const ForwardContext& forward, const ChatMessage& message, const SessionRecord& open) {
  const SessionContext& session = forward.session;
  // A muted group or friend: no number, no forward.
  if (forward.mutes.mutes(session.folder, message.kind, message.replyTarget())) return;
  PendingForward pending{message, open, std::nullopt};
  forward.queue.run(pending, [&forward](const std::vector<PendingForward*>& batch) { numberAndClaim(forward, batch); });
  if (pending.claim) session.outbox.send(std::move(*pending.claim));
}

}  // namespace corvalin::monitor
