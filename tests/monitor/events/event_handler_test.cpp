/*
 * Feeds host events, button presses and messages to the plugin through the fixture, then checks
 * the return value, the calls the host received and the bytes of the data files. A test usually
 * sends a message first, to open a session or to activate the repeat, and calls takeCalls so that
 * the next expectation covers only what follows. Expiries run on workers that wait on the manual
 * clock, so a test waits for the worker, moves the clock and then polls for the outcome.
 */
#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/repeat_fixture.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kUser[] = "USER000111222333";
constexpr char kGroup[] = "GROUP0001112223";

// The host call expected when a button press is acknowledged: it carries the id of the event
// itself, while the text that follows quotes the id inside the event's JSON.
HostCall acknowledgement(const std::string& eventId) { return {testing::kAnswerInteraction, eventId, "", "", "", 0}; }

class EventHandlerTest : public RepeatTest {
 protected:
  EventHandlerTest() { bindMaster(); }
};

TEST_F(EventHandlerTest, ReportsGoIntoTheOpenSessionOnly) {
  const HostEvent friendAdd{"FRIEND_ADD", "U9876543210abcdef", "U9876543210abcdef", "e1", "", "{}"};
  const HostEvent groupAdd{"GROUP_ADD_ROBOT", "G1234567890XYZ", "U9876543210abcdef", "e2", "", "{}"};
  // The master is bound but no session is open, so both reports are dropped and not kept for
  // later: the session opened below does not bring them back.
  EXPECT_EQ(event(friendAdd), 0);
  EXPECT_EQ(event(groupAdd), 0);
  EXPECT_EQ(takeCalls(), Calls{});

  privateMessage(kMaster, "m1", "监控");
  takeCalls();
  EXPECT_EQ(event(groupAdd), 0);
  // This operator id has 11 bytes and a report cuts 11 from the end, so the expected text shows
  // just the dots; the 17-byte id of the other events keeps its first six, U98765.
  EXPECT_EQ(event({"GROUP_DEL_ROBOT", "G1234567890XYZ", "U0123456789", "e3", "", "{}"}), 0);
  EXPECT_EQ(event({"FRIEND_DEL", "U9876543210abcdef", "U9876543210abcdef", "e4", "", "{}"}), 0);
  // An event type without a report sends nothing even while the session is open, hence three calls
  // for four events.
  EXPECT_EQ(event({"MESSAGE_REACTION", kGroup, kMaster, "e5", "", "{}"}), 0);
  EXPECT_EQ(takeCalls(),
            (Calls{privateSend(kMaster,
                               "───────────────\r\n┃被邀请入群\r\n───────────────\r\n┃群聊ID：\r\n┃G123...\r\n┃"
                               "邀请ID：┃U98765...\r\n───────────────\r\n┃邀请时间：\r\n┃2025年2月20日15时6分11秒\r\n"
                               "───────────────",
                               "m1"),
                   privateSend(kMaster,
                               "───────────────\r\n┃被踢出群\r\n───────────────\r\n┃群聊ID：\r\n┃G123...\r\n┃"
                               "踢出者ID：┃...\r\n───────────────\r\n┃踢出时间：\r\n┃2025年2月20日15时6分11秒\r\n"
                               "───────────────",
                               "m1"),
                   privateSend(kMaster,
                               "───────────────\r\n┃被删除好友\r\n───────────────\r\n┃删除好友：┃U98765...\r\n"
                               "───────────────",
                               "m1")}));

  // In a group session the reports go to its group, answering the master's latest message there.
  privateMessage(kMaster, "m2", "监控");
  // The master's m2 closed the one-to-one session, so this opens a new one in the group, and m3
  // becomes the message that reports answer.
  groupMessage(kGroup, kMaster, "m3", "监控");
  takeCalls();
  EXPECT_EQ(event(friendAdd), 0);
  EXPECT_EQ(takeCalls(), (Calls{groupSend(kGroup,
                                          "───────────────\r\n┃被添加好友\r\n───────────────\r\n┃添加好友：┃U98765..."
                                          "\r\n───────────────",
                                          "m3")}));
}

TEST_F(EventHandlerTest, PressesByOthersOrWithoutActivationDoNothing) {
  privateMessage(kUser, "m1", "无艾特复读");
  takeCalls();
  // The activated state is kept here to show below that the ignored presses leave the file exactly
  // as it was.
  const std::string activated = fileBytes(datafiles::kRepeatFile);
  EXPECT_EQ(press(kGroup, "艾特", "ev-1", "cb-1", kUser), 0);
  EXPECT_EQ(press(kGroup, "测试", "ev-2", "cb-2", kUser), 0);
  EXPECT_EQ(press(kGroup, "其他", "ev-3", "cb-3"), 0);
  // The button data and callback id are those of a valid press, but the type is not an
  // interaction, so nothing is registered.
  EXPECT_EQ(event({"FRIEND_ADD", kGroup, kMaster, "ev-4", "艾特", "{\"id\":\"cb-4\"}"}), 0);
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), activated);
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");

  // With no master bound, nobody's press counts, not even one with an empty operator id.
  state.masterId.set("");
  // The empty operator id equals the empty master id, so a plain comparison of the two would let
  // this press through.
  EXPECT_EQ(press(kGroup, "艾特", "ev-5", "cb-5", ""), 0);
  EXPECT_EQ(takeCalls(), Calls{});

  // Without the activation the master's press registers nothing either.
  state.masterId.set(kMaster);
  ASSERT_TRUE(state.dataFolder().remove(datafiles::kRepeatFile));
  EXPECT_EQ(press(kGroup, "艾特", "ev-6", "cb-6"), 0);
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), "<missing>");
}

TEST_F(EventHandlerTest, TheCallbackIdIsForgottenAfterItsLifetime) {
  privateMessage(kUser, "m1", "无艾特复读");
  // A press returns 1 when it registers a callback and 0 otherwise, also when it opens or closes a
  // session.
  ASSERT_EQ(press(kGroup, "艾特", "ev-1", "cb-1"), 1);
  // The worker must be waiting before the clock moves; otherwise it could take its deadline from
  // the later time and the 290 s would not have passed for it.
  ASSERT_TRUE(clock.awaitWaiting(1));
  clock.advance(289999ms);
  EXPECT_NE(fileBytes(datafiles::kRepeatFile), "<missing>");
  clock.advance(1ms);
  // The worker removes the file on its own thread, so the test polls for it after the last
  // millisecond, 289999 + 1 = 290000 ms.
  EXPECT_TRUE(waitUntil([&] { return fileBytes(datafiles::kRepeatFile) == "<missing>"; }, 20s));
  takeCalls();
  privateMessage(kUser, "m2", "无艾特复读你好 2");
  EXPECT_EQ(settledCalls(), Calls{privateSend(kUser, "请先激活回调\r\n指令：无艾特复读", "m2")});
}

TEST_F(EventHandlerTest, TestButtonTogglesAGroupSession) {
  EXPECT_EQ(press(kGroup, "测试", "ev-1", "i-1"), 0);
  EXPECT_EQ(takeCalls(), (Calls{acknowledgement("ev-1"), groupSend(kGroup, "开始", "i-1")}));
  EXPECT_EQ(fileBytes(datafiles::kSessionFile),
            "[msg]\r\nfrom=" + std::string(kGroup) + "\r\n[状态]\r\n是否为群组=真\r\n");
  // The session expires after the group lifetime, answering the press.
  ASSERT_TRUE(clock.awaitWaiting(1));
  clock.advance(290s);
  ASSERT_TRUE(waitForCalls(1, 20s));
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "结束", "i-1")});
  // The file is polled as well, because seeing the closing message does not prove that the worker
  // is done with the file.
  EXPECT_TRUE(waitUntil([&] { return fileBytes(datafiles::kSessionFile) == "<missing>"; }, 20s));

  // Pressed again while open: closed at once, "结束" quoting the new press, no expiry later.
  EXPECT_EQ(press(kGroup, "测试", "ev-2", "i-2"), 0);
  EXPECT_EQ(press(kGroup, "测试", "ev-3", "i-3"), 0);
  EXPECT_EQ(takeCalls(), (Calls{acknowledgement("ev-2"), groupSend(kGroup, "开始", "i-2"), acknowledgement("ev-3"),
                                groupSend(kGroup, "结束", "i-3")}));
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");
  // Were the expiry of the closed session still pending, it would fire within this hour and send a
  // second closing message.
  clock.advance(1h);
  EXPECT_EQ(settledCalls(), Calls{});
}

TEST_F(EventHandlerTest, TestButtonInAOneToOneChatOpensAOneToOneSession) {
  // The chat id equals the operator's own id, which makes this a one-to-one chat: the answer is a
  // private send and the file says 假 for the group flag.
  EXPECT_EQ(press(kMaster, "测试", "ev-1", "i-1"), 0);
  EXPECT_EQ(takeCalls(), (Calls{acknowledgement("ev-1"), privateSend(kMaster, "开始", "i-1")}));
  EXPECT_EQ(fileBytes(datafiles::kSessionFile),
            "[msg]\r\nfrom=" + std::string(kMaster) + "\r\n[状态]\r\n是否为群组=假\r\n");
  // Forwards go to the master's one-to-one chat, and the session ends after its lifetime.
  groupMessage(kGroup, kUser, "m1", "hello");
  ASSERT_TRUE(waitForCalls(1, 20s));
  EXPECT_EQ(takeCalls().at(0).operation, testing::kSendPrivate);
  ASSERT_TRUE(clock.awaitWaiting(1));
  // A one-to-one session lasts 3590 s against 290 s in a group, so one millisecond earlier nothing
  // may be sent.
  clock.advance(3589999ms);
  EXPECT_EQ(takeCalls(), Calls{});
  clock.advance(1ms);
  ASSERT_TRUE(waitForCalls(1, 20s));
  EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, "结束", "i-1")});
}

TEST_F(EventHandlerTest, AnInteractionWithoutIdAnswersTheEmptyReference) {
  EXPECT_EQ(event({"INTERACTION_CREATE", kGroup, kMaster, "ev-1", "测试", "not json"}), 0);
  EXPECT_EQ(takeCalls(), (Calls{acknowledgement("ev-1"), groupSend(kGroup, "开始", "")}));
  privateMessage(kUser, "m1", "无艾特复读");
  // Valid JSON without an id still registers the group and returns 1; the callback id is stored
  // empty.
  EXPECT_EQ(event({"INTERACTION_CREATE", kGroup, kMaster, "ev-2", "艾特", "{\"type\":11}"}), 1);
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile),
            "[无艾特复读]\r\n状态=假\r\n回调ID=\r\n群ID=" + std::string(kGroup) + "\r\n");
}

}  // namespace
}  // namespace corvalin::monitor
