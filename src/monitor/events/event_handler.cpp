#include "monitor/events/event_handler.h"

#include <optional>
#include <string>

#include "datafiles/data_files.h"
#include "monitor/commands/master_binding.h"
#include "monitor/delivery/reply.h"
#include "monitor/events/event_reports.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/monitoring_session.h"
#include "monitor/text/json_member.h"

namespace corvalin::monitor {

namespace {

bool isMasterPress(const PluginState& state, const HostEvent& event, std::string_view button) {
  return event.type == kInteractionEvent && event.buttonData == button && isMaster(state, event.operatorId);
}

// The master's "艾特" press after the activation: the interaction's id becomes the callback
// id that 无艾特复读 answers, for the group it was pressed in. 状态 is written last, so a
// registration that could not be written whole leaves the plugin waiting for a press.
// (状态 is already in the file, so the file's lines come out in the same order.)
bool registerCallback(PluginState& state, const HostEvent& event) {
  if (!isMasterPress(state, event, "艾特")) return false;
  const datafiles::DataFolder folder = state.dataFolder();
  if (folder.read(datafiles::kRepeatStateKey) != "真") return false;
  state.gateway.answerInteraction(event.eventId, 0);
  if (!folder.write(datafiles::kCallbackIdKey, jsonMemberText(event.json, "id")) ||
      !folder.write(datafiles::kCallbackGroupKey, event.groupId) || !folder.write(datafiles::kRepeatStateKey, "假")) {
    return false;
  }
  restartRepeatCleanup(state);
  return true;
}

void reportIntoSession(const PluginState& state, const HostEvent& event) {
  const std::optional<std::string> report = eventReportText(event, state.clock().localNow());
  if (report) sendIntoSession(state, *report);
}

// The master's "测试" press toggles a session in the chat it was pressed in, like 监控 there.
void toggleSessionByButton(PluginState& state, const HostEvent& event) {
  if (!isMasterPress(state, event, "测试")) return;
  state.gateway.answerInteraction(event.eventId, 0);
  const std::string reference = jsonMemberText(event.json, "id");
  const ChatKind kind = event.fromPrivateChat() ? ChatKind::kPrivate : ChatKind::kGroup;
  const std::string& chat = event.fromPrivateChat() ? event.operatorId : event.groupId;
  if (sessionOpen(state)) {
    sendToChat(state, kind, chat, closeSession(state) ? "结束" : kDataFileFailedAnswer, reference);
    return;
  }
  const bool opened = openSession(state, kind, chat, reference);
  sendToChat(state, kind, chat, opened ? "开始" : kDataFileFailedAnswer, reference);
}

}  // namespace

int handleEvent(PluginState& state, const HostEvent& event) {
  if (registerCallback(state, event)) return 1;
  reportIntoSession(state, event);
  toggleSessionByButton(state, event);
  return 0;
}

}  // namespace corvalin::monitor
