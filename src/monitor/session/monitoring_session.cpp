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

// The kind of the open session; a session closed meanwhile counts as a group session, as a
// config.ini without its kind does.
ChatKind kindOf(const std::optional<SessionRecord>& open) { return open ? open->kind() : ChatKind::kGroup; }

}  // namespace

void expireSession(const SessionContext& session, const std::function<bool()>& superseded) {
  withErrorBarrier(session.gateway, [&] {
    // Target and reference are read now, so they reflect the latest refresh.
    const std::optional<SessionRecord> open = currentSession(session);
    sendToChat(session.outbox, kindOf(open), open ? open->target : std::string(), "结束", session.replyRef.get());
    // Refreshed or ended during the send: the session it would close lives on.
    if (superseded()) return;
    std::ignore = session.file.close(session.folder);
  });
}

std::optional<SessionRecord> currentSession(const SessionContext& session) {
  return session.file.current(session.folder);
}

bool sessionOpen(const SessionContext& session) { return currentSession(session).has_value(); }

bool openSession(const SessionContext& session, ChatKind kind, std::string_view target, std::string_view replyRef) {
  // Half a session would forward as a group session that never ends: none rather.
  if (!session.file.open(session.folder, kind, target)) return false;
  refreshSession(session, replyRef);
  return true;
}

void refreshSession(const SessionContext& session, std::string_view replyRef) {
  // The lifetime is the kind's as config.ini says now: a session's keys are written first.
  const ChatKind kind = kindOf(currentSession(session));
  session.replyRef.set(replyRef);
  session.expiry.restart(lifetimeOf(session, kind));
}

bool closeSession(const SessionContext& session) {
  // Ending the countdown first: once config.ini is gone it must not still say "结束".
  session.expiry.cancel();
  if (session.file.close(session.folder)) return true;
  // Still open: it keeps a lifetime.
  refreshSession(session, session.replyRef.get());
  return false;
}

void endSession(const SessionContext& session) {
  const std::optional<SessionRecord> open = currentSession(session);
  if (!open) return;
  // Addressed while config.ini still says where the session is.
  OutboundMessage farewell = sessionMessage(session, *open, "结束");
  if (closeSession(session)) session.outbox.send(std::move(farewell));
}

std::optional<std::chrono::milliseconds> sessionTimeLeft(const SessionContext& session) {
  return session.expiry.remaining();
}

OutboundMessage sessionMessage(const SessionContext& session, const SessionRecord& open, std::string text) {
  return {open.kind(), open.target, std::move(text), session.replyRef.get()};
}

void sendIntoSession(const SessionContext& session, std::string_view text) {
  if (const std::optional<SessionRecord> open = currentSession(session))
    session.outbox.send(sessionMessage(session, *open, std::string(text)));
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
