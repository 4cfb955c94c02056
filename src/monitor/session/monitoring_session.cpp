#include "monitor/session/monitoring_session.h"

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"

namespace corvalin::monitor {

namespace {

ChatKind chatKindOf(std::string_view sessionKind) {
  return sessionKind == sessionKindText(ChatKind::kPrivate) ? ChatKind::kPrivate : ChatKind::kGroup;
}

// The SessionExpiryWorker. The kind is read first (so a session's keys are written before
// it starts); target and reference are read after the wait, so they reflect the latest
// refresh. Ended during its wait or its send, it does nothing more.
void runSessionExpiry(PluginState& state, os::StopToken& stop) {
  const datafiles::DataFolder folder = state.dataFolder();
  const ChatKind kind = chatKindOf(folder.read(datafiles::kSessionKindKey));
  const auto lifetime =
      kind == ChatKind::kPrivate ? state.timings.privateSessionLifetime : state.timings.groupSessionLifetime;
  if (!stop.waitFor(lifetime) || stop.stopRequested()) return;
  sendToChat(state, kind, folder.read(datafiles::kSessionTargetKey), "结束", state.sessionReplyRef.get());
  // Ended during the send (a refresh is waiting for it): the session it would close lives on.
  if (stop.stopRequested()) return;
  folder.remove(datafiles::kSessionFile);
}

}  // namespace

bool sessionOpen(const PluginState& state) { return state.dataFolder().exists(datafiles::kSessionFile); }

void openSession(PluginState& state, ChatKind kind, std::string_view target, std::string_view replyRef) {
  const datafiles::DataFolder folder = state.dataFolder();
  folder.write(datafiles::kSessionTargetKey, target);
  folder.write(datafiles::kSessionKindKey, sessionKindText(kind));
  refreshSession(state, replyRef);
}

void refreshSession(PluginState& state, std::string_view replyRef) {
  state.sessionWorker.replace([&state](os::StopToken& stop) { runSessionExpiry(state, stop); });
  state.sessionReplyRef.set(replyRef);
}

void closeSession(PluginState& state) {
  // Ending the worker first: once config.ini is gone it must not still say "结束".
  state.sessionWorker.stop();
  state.dataFolder().remove(datafiles::kSessionFile);
}

ChatKind sessionChatKind(const PluginState& state) {
  return chatKindOf(state.dataFolder().read(datafiles::kSessionKindKey));
}

void sendIntoSession(const PluginState& state, std::string_view text) {
  const datafiles::DataFolder folder = state.dataFolder();
  const ChatKind kind = chatKindOf(folder.read(datafiles::kSessionKindKey));
  sendToChat(state, kind, folder.read(datafiles::kSessionTargetKey), text, state.sessionReplyRef.get());
}

void toggleSession(PluginState& state, const ChatMessage& message) {
  if (sessionOpen(state)) {
    closeSession(state);
    reply(state, message, "结束");
    return;
  }
  openSession(state, message.kind, message.replyTarget(), message.messageId);
  reply(state, message, "开始");
}

}  // namespace corvalin::monitor
