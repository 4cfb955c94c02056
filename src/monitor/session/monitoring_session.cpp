#include "monitor/session/monitoring_session.h"

#include <tuple>
#include <utility>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/state/internal_error.h"

namespace corvalin::monitor {

namespace {

std::chrono::milliseconds lifetimeOf(const PluginState& state, ChatKind kind) {
  return kind == ChatKind::kPrivate ? state.timings.privateSessionLifetime : state.timings.groupSessionLifetime;
}

}  // namespace

void expireSession(PluginState& state, const std::function<bool()>& superseded) {
  withErrorBarrier(state, [&] {
    // Target and reference are read now, so they reflect the latest refresh.
    const datafiles::DataFolder folder = state.dataFolder();
    const ChatKind kind = chatKindOfSession(folder.read(datafiles::kSessionKindKey));
    sendToChat(state, kind, folder.read(datafiles::kSessionTargetKey), "结束", state.sessionReplyRef.get());
    // Refreshed or ended during the send: the session it would close lives on.
    if (superseded()) return;
    std::ignore = folder.remove(datafiles::kSessionFile);
  });
}

bool sessionOpen(const PluginState& state) { return state.dataFolder().exists(datafiles::kSessionFile); }

bool openSession(PluginState& state, ChatKind kind, std::string_view target, std::string_view replyRef) {
  const datafiles::DataFolder folder = state.dataFolder();
  if (!folder.write(datafiles::kSessionTargetKey, target) ||
      !folder.write(datafiles::kSessionKindKey, sessionKindText(kind))) {
    // Half a session would forward as a group session that never ends: none rather.
    std::ignore = folder.remove(datafiles::kSessionFile);
    return false;
  }
  refreshSession(state, replyRef);
  return true;
}

void refreshSession(PluginState& state, std::string_view replyRef) {
  // The lifetime is the kind's as config.ini says now: a session's keys are written first.
  const ChatKind kind = chatKindOfSession(state.dataFolder().read(datafiles::kSessionKindKey));
  state.sessionReplyRef.set(replyRef);
  state.sessionExpiry.restart(lifetimeOf(state, kind));
}

bool closeSession(PluginState& state) {
  // Ending the countdown first: once config.ini is gone it must not still say "结束".
  state.sessionExpiry.cancel();
  if (state.dataFolder().remove(datafiles::kSessionFile)) return true;
  // Still open: it keeps a lifetime.
  refreshSession(state, state.sessionReplyRef.get());
  return false;
}

void endSession(PluginState& state) {
  if (!sessionOpen(state)) return;
  // Addressed while config.ini still says where the session is.
  OutboundMessage farewell = sessionMessage(state, "结束");
  if (closeSession(state)) state.outbox.send(std::move(farewell));
}

std::optional<std::chrono::milliseconds> sessionTimeLeft(const PluginState& state) {
  return state.sessionExpiry.remaining();
}

ChatKind sessionChatKind(const PluginState& state) {
  return chatKindOfSession(state.dataFolder().read(datafiles::kSessionKindKey));
}

OutboundMessage sessionMessage(const PluginState& state, std::string text) {
  const datafiles::DataFolder folder = state.dataFolder();
  const ChatKind kind = chatKindOfSession(folder.read(datafiles::kSessionKindKey));
  return {kind, folder.read(datafiles::kSessionTargetKey), std::move(text), state.sessionReplyRef.get()};
}

void sendIntoSession(const PluginState& state, std::string_view text) {
  state.outbox.send(sessionMessage(state, std::string(text)));
}

void toggleSession(PluginState& state, const ChatMessage& message) {
  if (sessionOpen(state)) {
    reply(state, message, closeSession(state) ? "结束" : kDataFileFailedAnswer);
    return;
  }
  const bool opened = openSession(state, message.kind, message.replyTarget(), message.messageId);
  reply(state, message, opened ? "开始" : kDataFileFailedAnswer);
}

}  // namespace corvalin::monitor
