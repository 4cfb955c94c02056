#include "monitor/session/monitoring_session.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/state/internal_error.h"

namespace corvalin::monitor {

namespace {

// The SessionExpiryWorker. The kind is read first (so a session's keys are written before
// it starts); target and reference are read after the wait, so they reflect the latest
// refresh. Ended during its wait or its send, it does nothing more.
void runSessionExpiry(PluginState& state, os::StopToken& stop) {
  const datafiles::DataFolder folder = state.dataFolder();
  const ChatKind kind = chatKindOfSession(folder.read(datafiles::kSessionKindKey));
  const auto lifetime =
      kind == ChatKind::kPrivate ? state.timings.privateSessionLifetime : state.timings.groupSessionLifetime;
  if (!stop.waitFor(lifetime) || stop.stopRequested()) return;
  sendToChat(state, kind, folder.read(datafiles::kSessionTargetKey), "结束", state.sessionReplyRef.get());
  // Ended during the send (refreshed meanwhile): the session it would close lives on.
  if (stop.stopRequested()) return;
  std::ignore = folder.remove(datafiles::kSessionFile);
}

}  // namespace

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
  {
    os::MutexLock lock(state.sessionStartMutex);
    state.sessionStart = state.clock().monotonicNow();
  }
  state.sessionWorker.replace(state.clock(), [&state](os::StopToken& stop) {
    withErrorBarrier(state, [&] { runSessionExpiry(state, stop); });
  });
  state.sessionReplyRef.set(replyRef);
}

bool closeSession(PluginState& state) {
  // Ending the worker first: once config.ini is gone it must not still say "结束".
  state.sessionWorker.end();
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

std::optional<std::chrono::milliseconds> sessionTimeLeft(PluginState& state, ChatKind kind) {
  if (!state.sessionWorker.running()) return std::nullopt;
  const auto lifetime =
      kind == ChatKind::kPrivate ? state.timings.privateSessionLifetime : state.timings.groupSessionLifetime;
  std::chrono::milliseconds started;
  {
    os::MutexLock lock(state.sessionStartMutex);
    started = state.sessionStart;
  }
  return std::max(std::chrono::milliseconds(0), started + lifetime - state.clock().monotonicNow());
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
