#include "monitor/events/event_reports.h"

#include <string_view>

#include "monitor/text/chat_frame.h"
#include "monitor/text/text_helpers.h"
#include "monitor/text/time_text.h"

namespace corvalin::monitor {

namespace {

// Ids are shown shortened: user ids lose 11 bytes, group ids 10.
constexpr size_t kUserIdCut = 11;
constexpr size_t kGroupIdCut = 10;

std::string friendReport(std::string_view title, std::string_view label, const HostEvent& event) {
  return std::string(kFrameRule) + "\r\n┃" + std::string(title) + "\r\n" + kFrameRule + "\r\n┃" + std::string(label) +
         ShortId(event.operatorId, kUserIdCut) + "\r\n" + kFrameRule;
}

std::string groupReport(std::string_view title, std::string_view operatorLabel, std::string_view timeLabel,
                        const HostEvent& event, const os::LocalDateTime& now) {
  return std::string(kFrameRule) + "\r\n┃" + std::string(title) + "\r\n" + kFrameRule + "\r\n┃群聊ID：\r\n" +
         ShortId(event.groupId, kGroupIdCut) + "\r\n┃" + std::string(operatorLabel) +
         ShortId(event.operatorId, kUserIdCut) + "\r\n" + kFrameRule + "\r\n┃" + std::string(timeLabel) + "\r\n┃" +
         DateTimeText(now) + "\r\n" + kFrameRule;
}

}  // namespace

std::optional<std::string> eventReportText(const HostEvent& event, const os::LocalDateTime& now) {
  if (event.type == kFriendAddEvent) return friendReport("被添加好友", "添加好友：", event);
  if (event.type == kFriendDelEvent) return friendReport("被删除好友", "删除好友：", event);
  if (event.type == kGroupAddRobotEvent) return groupReport("被邀请入群", "邀请ID：", "邀请时间：", event, now);
  if (event.type == kGroupDelRobotEvent) return groupReport("被踢出群", "踢出者ID：", "踢出时间：", event, now);
  return std::nullopt;
}

}  // namespace corvalin::monitor
