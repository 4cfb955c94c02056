#include "monitor/session/monitoring_session.h"

#include <tuple>
#include <utility>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/state/internal_error.h"

namespace corvalin::monitor {

namespace {

std::chrono::milliseconds lifetimeOf(const SessionContext& session, ChatKind kind) {
  return kind == ChatKind::kPrivate ? session.timings.privateSessionLifetime : session.timings.groupSessionLifetime;
}

}  // namespace

void expireSession(const SessionContext& session, const std::function<bool()>& superseded) {
  withErrorBarrier(session.gateway, [&] {
    // Target and reference are read now, so they reflect the latest refresh.
    const datafiles::DataFolder folder = session.folder;
    const ChatKind kind = chatKindOfSession(folder.read(datafiles::kSessionKindKey));
    sendToChat(session.outbox, kind, folder.read(datafiles::kSessionTargetKey), "结束", session.replyRef.get());
    // Refreshed or ended during the send: the session it would close lives on.
    if (superseded()) return;
    std::ignore = folder.remove(datafiles::kSessionFile);
  });
}

bool sessionOpen(const SessionContext& session) { return session.folder.exists(datafiles::kSessionFile); }

bool openSession(const SessionContext& session, ChatKind kind, std::string_view target, std::string_view replyRef) {
  const datafiles::DataFolder folder = session.folder;
  if (!folder.write(datafiles::kSessionTargetKey, target) ||
      !folder.write(datafiles::kSessionKindKey, sessionKindText(kind))) {
    // Half a session would forward as a group session that never ends: none rather.
    std::ignore = folder.remove(datafiles::kSessionFile);
    return false;
  }
  refreshSession(session, replyRef);
  return true;
}

void refreshSession(const SessionContext& session, std::string_view replyRef) {
  // The lifetime is the kind's as config.ini says now: a session's keys are written first.
  const ChatKind kind = chatKindOfSession(session.folder.read(datafiles::kSessionKindKey));
  session.replyRef.set(replyRef);
  session.expiry.restart(lifetimeOf(session, kind));
}

bool closeSession(const SessionContext& session) {
  // Ending the countdown first: once config.ini is gone it must not still say "结束".
  session.expiry.cancel();
  if (session.folder.remove(datafiles::kSessionFile)) return true;
  // Still open: it keeps a lifetime.
  refreshSession(session, session.replyRef.get());
  return false;
}

void endSession(const SessionContext& session) {
  if (!sessionOpen(session)) return;
  // Addressed while config.ini still says where the session is.
  OutboundMessage farewell = sessionMessage(session, "结束");
  if (closeSession(session)) session.outbox.send(std::move(farewell));
}

std::optional<std::chrono::milliseconds> sessionTimeLeft(const SessionContext& session) {
  return session.expiry.remaining();
}

ChatKind sessionChatKind(const SessionContext& session) {
  return chatKindOfSession(session.folder.read(datafiles::kSessionKindKey));
}

OutboundMessage sessionMessage(const SessionContext& session, std::string text) {
  const datafiles::DataFolder folder = session.folder;
  const ChatKind kind = chatKindOfSession(folder.read(datafiles::kSessionKindKey));
  return {kind, folder.read(datafiles::kSessionTargetKey), std::move(text), session.replyRef.get()};
}

void sendIntoSession(const SessionContext& session, std::string_view text) {
  session.outbox.send(sessionMessage(session, std::string(text)));
}

void toggleSession(const SessionContext& session, const ChatMessage& message) {
  if (sessionOpen(session)) {
    reply(session.outbox, message, closeSession(session) ? "结束" : kDataFileFailedAnswer);
    return;
  }
  const bool opened = openSession(session, message.kind, message.replyTarget(), message.messageId);
  reply(session.outbox, message, opened ? "开始" : kDataFileFailedAnswer);
}

}  // namespace corvalin::monitor
