// The master's commands on the reply registry: 回复 answers a forwarded message by its
// number, 查询 shows where it came from, 删除所有ID clears the numbering.
#pragma once

#include "datafiles/data_files.h"
#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/registry/last_reply_entry.h"
#include "monitor/registry/reply_registry.h"

namespace corvalin::monitor {

// What the registry's commands use.
struct RegistryContext {
  datafiles::DataFolder folder;
  ReplyRegistry& registry;
  LastReplyEntry& lastEntry;
  Outbox& outbox;
};

// 回复<id> <content>: sends the content to the registered chat, answering the registered
// message; then tells the master how that send ended: "发送成功" once delivered,
// "发送失败：接口调用超过频率限制" when the platform still refused it at the end of the retry
// window, "发送失败：发送接口不可用" when the host has no such send operation.
void replyByNumber(const RegistryContext& registry, const ChatMessage& message);

// 查询<id>: the kind, the target and the message id of an entry, as three answers.
void queryEntry(const RegistryContext& registry, const ChatMessage& message);

// 删除所有ID: deletes the registry.
void clearRegistry(const RegistryContext& registry, const ChatMessage& message);

}  // namespace corvalin::monitor
