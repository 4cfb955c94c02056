/*
 * Checks the text eventReportText builds from an event and a local time, or that it builds none.
 * Ids are shortened from the end by bytes, 10 for a group and 11 for an operator, and dots are
 * added even when nothing is left. Friend reports show the operator alone, group reports also the
 * group and the time.
 */
#include "monitor/events/event_reports.h"

#include <gtest/gtest.h>

namespace corvalin::monitor {
namespace {

const os::LocalDateTime kNow{2025, 2, 20, 15, 6, 11, 0};

HostEvent event(const char* type) {
  // Group id of 14 bytes (loses 10), operator id of 15 bytes (loses 11).
  return {type, "G123ABCDEFGHIJ", "U1234abcdefghij", "ev-1", "", "{}"};
}

TEST(EventReports, FriendEventsShowTheShortenedOperator) {
  EXPECT_EQ(eventReportText(event("FRIEND_ADD"), kNow),
            "───────────────\r\n┃被添加好友\r\n───────────────\r\n┃添加好友：┃U123...\r\n───────────────");
  EXPECT_EQ(eventReportText(event("FRIEND_DEL"), kNow),
            "───────────────\r\n┃被删除好友\r\n───────────────\r\n┃删除好友：┃U123...\r\n───────────────");
}

TEST(EventReports, GroupEventsShowGroupOperatorAndTime) {
  EXPECT_EQ(eventReportText(event("GROUP_ADD_ROBOT"), kNow),
            "───────────────\r\n┃被邀请入群\r\n───────────────\r\n┃群聊ID：\r\n┃G123...\r\n┃邀请ID：┃U123...\r\n"
            "───────────────\r\n┃邀请时间：\r\n┃2025年2月20日15时6分11秒\r\n───────────────");
  // At exactly 14:00:00 the expected time stops at the hour, 14时, without minutes or seconds.
  EXPECT_EQ(eventReportText(event("GROUP_DEL_ROBOT"), {2025, 3, 2, 14, 0, 0, 0}),
            "───────────────\r\n┃被踢出群\r\n───────────────\r\n┃群聊ID：\r\n┃G123...\r\n┃踢出者ID：┃U123...\r\n"
            "───────────────\r\n┃踢出时间：\r\n┃2025年3月2日14时\r\n───────────────");
}

TEST(EventReports, ShortIdsAndOtherTypes) {
  HostEvent shortIds = event("GROUP_ADD_ROBOT");
  shortIds.groupId = "G12345678";       // 9 bytes: nothing left
  shortIds.operatorId = "U1234567890";  // 11 bytes: nothing left
  EXPECT_EQ(eventReportText(shortIds, kNow),
            "───────────────\r\n┃被邀请入群\r\n───────────────\r\n┃群聊ID：\r\n┃...\r\n┃邀请ID：┃...\r\n"
            "───────────────\r\n┃邀请时间：\r\n┃2025年2月20日15时6分11秒\r\n───────────────");
  // Types match whole and by case: the lower-case name, the bare prefix GROUP_ADD and the empty
  // type give no report, and neither does a button press.
  for (const char* type : {"INTERACTION_CREATE", "friend_add", "", "GROUP_ADD"}) {
    EXPECT_EQ(eventReportText(event(type), kNow), std::nullopt) << type;
  }
}

}  // namespace
}  // namespace corvalin::monitor
