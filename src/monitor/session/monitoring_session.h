// The monitoring session and the master's 监控 that toggles it: config.ini exists exactly
// while one is open; its one SessionExpiryWorker closes it with "结束" at the end of its
// lifetime.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbound_message.h"
#include "monitor/session/session_context.h"

namespace corvalin::monitor {

inline constexpr char kSessionWord[] = "监控";

bool sessionOpen(const SessionContext& session);

// Writes the session's target and kind, then refreshes with `replyRef`. Sends nothing. False
// when config.ini could not be written: then no session is open.
[[nodiscard]] bool openSession(const SessionContext& session, ChatKind kind, std::string_view target,
                               std::string_view replyRef);

// Restarts the session's lifetime (the SessionExpiryWorker's countdown), and makes `replyRef`
// the id that session traffic answers.
void refreshSession(const SessionContext& session, std::string_view replyRef);

// The end of the lifetime: "结束" into the session's chat, then config.ini deleted, unless the
// session was refreshed or ended meanwhile (`superseded`).
void expireSession(const SessionContext& session, const std::function<bool()>& superseded);

// Ends the SessionExpiryWorker (which then sends nothing) and deletes config.ini. Sends
// nothing. False when config.ini could not be deleted: the session then stays open, with a
// fresh lifetime.
[[nodiscard]] bool closeSession(const SessionContext& session);

// Ends an open session as the end of its lifetime does: "结束" into its chat, config.ini
// deleted; for a session whose master is no longer the master. Nothing when none is open, or
// when config.ini could not be deleted (the session then stays open).
void endSession(const SessionContext& session);

// How long the open session has left: its lifetime from the last refresh, never below 0.
// Nothing when no lifetime runs: the session then does not close by itself.
std::optional<std::chrono::milliseconds> sessionTimeLeft(const SessionContext& session);

// The open session's kind as config.ini says: "假" is one-to-one, any other value (a
// missing key included) a group.
ChatKind sessionChatKind(const SessionContext& session);

// `text` addressed to the session's chat (key from of config.ini, with the operation of the
// session's kind), answering `sessionReplyRef`.
OutboundMessage sessionMessage(const SessionContext& session, std::string text);

// Sends `text` into the session's chat.
void sendIntoSession(const SessionContext& session, std::string_view text);

// Closes an open session of either kind, from any chat ("结束"), or opens one whose target
// is this chat ("开始").
void toggleSession(const SessionContext& session, const ChatMessage& message);

}  // namespace corvalin::monitor
