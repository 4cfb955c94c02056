#include "monitor/events/event_handler.h"

#include <optional>
#include <string>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/events/event_reports.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/monitoring_session.h"
#include "monitor/state/master_id.h"
#include "monitor/text/json_member.h"

namespace corvalin::monitor {

namespace {

bool isMasterPress(const EventContext& events, const HostEvent& event, std::string_view button) {
  return event.type == kInteractionEvent && event.buttonData == button && isMaster(events.masterId, event.operatorId);
}

// The master's "艾特" press after the activation: the interaction's id becomes the callback
// id that 无艾特复读 answers, for the group it was pressed in. 状态 is written last, so a
// registration that could not be written whole leaves the plugin waiting for a press.
// (状态 is already in the file, so the file's lines come out in the same order.)
bool registerCallback(const EventContext& events, const HostEvent& event) {
  if (!isMasterPress(events, event, "艾特")) return false;
  const datafiles::DataFolder& folder = events.repeat.folder;
  if (folder.read(datafiles::kRepeatStateKey) != "真") return false;
  events.repeat.gateway.answerInteraction(event.eventId, 0);
  if (!folder.write(datafiles::kCallbackIdKey, jsonMemberText(event.json, "id")) ||
      !folder.write(datafiles::kCallbackGroupKey, event.groupId) || !folder.write(datafiles::kRepeatStateKey, "假")) {
    return false;
  }
  restartRepeatCleanup(events.repeat);
  return true;
}

void reportIntoSession(const EventContext& events, const HostEvent& event) {
  const std::optional<std::string> report = eventReportText(event, events.clock.localNow());
  if (report && sessionOpen(events.session)) sendIntoSession(events.session, *report);
}

// The master's "测试" press toggles a session in the chat it was pressed in, like 监控 there.
void toggleSessionByButton(const EventContext& events, const HostEvent& event) {
  if (!isMasterPress(events, event, "测试")) return;
  events.repeat.gateway.answerInteraction(event.eventId, 0);
  const std::string reference = jsonMemberText(event.json, "id");
  const ChatKind kind = event.fromPrivateChat() ? ChatKind::kPrivate : ChatKind::kGroup;
  const std::string& chat = event.fromPrivateChat() ? event.operatorId : event.groupId;
  if (sessionOpen(events.session)) {
    sendToChat(events.session.outbox, kind, chat, closeSession(events.session) ? "结束" : kDataFileFailedAnswer,
               reference);
    return;
  }
  const bool opened = openSession(events.session, kind, chat, reference);
  sendToChat(events.session.outbox, kind, chat, opened ? "开始" : kDataFileFailedAnswer, reference);
}

}  // namespace

int handleEvent(const EventContext& events, const HostEvent& event) {
  if (registerCallback(events, event)) return 1;
  reportIntoSession(events, event);
  toggleSessionByButton(events, event);
  return 0;
}

}  // namespace corvalin::monitor
