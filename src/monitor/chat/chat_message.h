// One incoming chat message as the handlers see it: the plugin's own copies of the host's
// texts and the kind of chat it came from. The two chat kinds differ only in the points
// this header names; everything else is common to both handlers.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::monitor {

enum class ChatKind { kPrivate, kGroup };

// The value of key 是否为群组 of config.ini for a session of this kind.
inline std::string_view sessionKindText(ChatKind kind) { return kind == ChatKind::kGroup ? "真" : "假"; }
// The kind a stored 是否为群组 value stands for: "假" is one-to-one, any other value (the empty
// one of a missing key included) a group.
inline ChatKind chatKindOfSession(std::string_view sessionKind) {
  return sessionKind == sessionKindText(ChatKind::kPrivate) ? ChatKind::kPrivate : ChatKind::kGroup;
}

// What a group answer puts before the texts that the one-to-one chat sends bare (the
// binding's prompt, the repeat's notice): they start on a line of their own there.
inline std::string_view answerLead(ChatKind kind) { return kind == ChatKind::kGroup ? "\r\n" : ""; }

// The kind part of a reply-registry entry: "1" one-to-one, "2" group.
inline std::string_view registryKindText(ChatKind kind) { return kind == ChatKind::kGroup ? "2" : "1"; }

struct ChatMessage {
  ChatKind kind = ChatKind::kPrivate;
  std::string groupId;  // empty in a one-to-one chat
  std::string senderId;
  std::string messageId;
  std::string text;

  // Where answers to this message go: the sender in a one-to-one chat, the group in a group.
  const std::string& replyTarget() const { return kind == ChatKind::kGroup ? groupId : senderId; }
};

}  // namespace corvalin::monitor
