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
void numberAndClaim(PluginState& state, const std::vector<PendingForward*>& batch) {
  std::vector<std::vector<std::string>> entries;
  for (const PendingForward* forward : batch) {
    const ChatMessage& message = forward->message;
    entries.push_back({message.replyTarget(), message.messageId, std::string(registryKindText(message.kind))});
  }
  const std::vector<std::optional<int>> numbers = state.replyRegistry.addAll(state.dataFolder(), entries);
  for (size_t i = 0; i < batch.size(); ++i) {
    // Forwarded also when the registry could not record it, so the message itself is not lost;
    // it then shows the number 0, which 回复 and 查询 refuse, not one that a later forward will
    // take.
    const std::string text = forwardText(batch[i]->message, numbers[i].value_or(0));
    batch[i]->claim = state.outbox.claim(sessionMessage(state, batch[i]->session, text));
  }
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

void forwardMessage(PluginState& state, const ChatMessage& message, const SessionRecord& session) {
  // A muted group or friend: no number, no forward.
  if (state.muteList.mutes(state.dataFolder(), message.kind, message.replyTarget())) return;
  PendingForward forward{message, session, std::nullopt};
  state.forwardQueue.run(forward,
                         [&state](const std::vector<PendingForward*>& batch) { numberAndClaim(state, batch); });
  if (forward.claim) state.outbox.send(std::move(*forward.claim));
}

}  // namespace corvalin::monitor
