// Sending into a chat: every answer and every session message is one call of the host's
// 发送单聊消息 (one-to-one) or 发送群消息 (group) with target, text, the empty third text and
// the id of the message answered, made through the outbox.
#pragma once

#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"

namespace corvalin::monitor {

// Sends `text` to `target` with the operation of `kind`; `done` learns how the send ended.
void sendToChat(Outbox& outbox, ChatKind kind, std::string_view target, std::string_view text,
                std::string_view reference, Completion done = {});

// The answer instead of a command's success when the data file that records it could not be
// written or deleted: the command did not take effect.
inline constexpr char kDataFileFailedAnswer[] = "操作失败：数据文件无法写入";

// The Reply to a command: `text` into the chat the message came from, answering it.
void reply(Outbox& outbox, const ChatMessage& message, std::string_view text);

}  // namespace corvalin::monitor
