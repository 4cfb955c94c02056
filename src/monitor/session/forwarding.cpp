#include "monitor/session/forwarding.h"

#include "monitor/session/monitoring_session.h"
#include "monitor/text/chat_frame.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

// Ids show without their last 11 bytes.
constexpr size_t kHiddenIdBytes = 11;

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

void forwardMessage(const ForwardContext& forward, const ChatMessage& message) {
  const SessionContext& session = forward.session;
  // A muted group or friend: no number, no forward.
  if (forward.mutes.mutes(session.folder, message.kind, message.replyTarget())) return;
  const std::vector<std::string> entry = {message.replyTarget(), message.messageId,
                                          std::string(registryKindText(message.kind))};
  // Numbered and sent as one step, so that the session's chat sees the numbers in order.
  session.outbox.sendComposed(sessionMessage(session, {}), [&] {
    // Forwarded also when the registry could not record it, so the message itself is not lost;
    // it then shows the number 0, which 回复 and 查询 refuse, not one that a later forward will
    // take.
    const int number = forward.registry.add(session.folder, entry).value_or(0);
    return forwardText(message, number);
  });
}

}  // namespace corvalin::monitor
