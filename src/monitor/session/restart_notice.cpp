#include "monitor/session/restart_notice.h"

#include <tuple>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/session/monitoring_session.h"

namespace corvalin::monitor {

namespace {

// The target last: a note without one, half written, tells nobody.
void keepNote(const datafiles::DataFolder& folder, const OutboundMessage& session) {
  if (!folder.write(datafiles::kRestartNoteKindKey, sessionKindText(session.kind)) ||
      !folder.write(datafiles::kRestartNoteReferenceKey, session.reference)) {
    return;
  }
  std::ignore = folder.write(datafiles::kRestartNoteTargetKey, session.target);
}

}  // namespace

void closeSessionForRestart(const SessionContext& session) {
  if (!sessionOpen(session)) return;
  const datafiles::DataFolder& folder = session.folder;
  const OutboundMessage chat = sessionMessage(session, {});
  // A session that stays open is not over, and a session without a chat has nobody to tell.
  if (!folder.remove(datafiles::kSessionFile) || chat.target.empty()) return;
  keepNote(folder, chat);
}

void tellRestartedSession(const SessionContext& session) {
  const datafiles::DataFolder& folder = session.folder;
  if (!folder.exists(datafiles::kRestartNoteFile)) return;
  const std::string target = folder.read(datafiles::kRestartNoteTargetKey);
  const ChatKind kind = chatKindOfSession(folder.read(datafiles::kRestartNoteKindKey));
  const std::string reference = folder.read(datafiles::kRestartNoteReferenceKey);
  // Gone before the send: a note that cannot be deleted would be told at every Enable.
  if (!folder.remove(datafiles::kRestartNoteFile) || target.empty()) return;
  sendToChat(session.outbox, kind, target, kRestartNotice, reference);
}

}  // namespace corvalin::monitor
