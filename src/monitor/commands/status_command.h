// 状态: the master asks what state the plugin is in, and gets one framed text.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "monitor/chat/chat_message.h"
#include "monitor/mute/mute_list.h"
#include "monitor/registry/reply_registry.h"
#include "monitor/session/session_context.h"
#include "monitor/state/shared_text.h"

namespace corvalin::monitor {

inline constexpr char kStatusWord[] = "状态";

struct PluginStatus {
  std::string pluginName;
  std::string version;
  std::optional<ChatKind> session;                    // none: no session is open
  std::optional<std::chrono::milliseconds> timeLeft;  // none: the session does not close by itself
  int registryEntries = 0;
  size_t mutedSources = 0;
  size_t waitingSends = 0;  // held for the platform's rate limit, or not yet sent
  std::string triggerMode;
};

// What 状态 reads: the plugin's name and version, the session, the registry, the mutes, and
// (through the session's outbox) the sends waiting.
struct StatusContext {
  const SharedText& pluginName;
  const SharedText& pluginVersion;
  SessionContext session;
  ReplyRegistry& registry;
  MuteList& mutes;
};

PluginStatus currentStatus(const StatusContext& context);

// The framed text, in the style of the forwards; the time left is shown in whole minutes and
// seconds, rounded down. Sends that wait say why, so that a master whose 回复 has no answer
// yet does not send it again.
std::string statusText(const PluginStatus& status);

void showStatus(const StatusContext& context, const ChatMessage& message);

}  // namespace corvalin::monitor
