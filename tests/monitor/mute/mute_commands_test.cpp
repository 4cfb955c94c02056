// 屏蔽, 屏蔽列表 and 解除屏蔽 in an open session: what the master is answered, what 屏蔽.ini
// holds after each step, and which messages are still forwarded.
#include "monitor/mute/mute_commands.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/repeat_fixture.h"
#include "monitor/session/forwarding.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kGroup[] = "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C";
constexpr char kOtherGroup[] = "B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6";
constexpr char kMember[] = "A9B8C7D6E5F40312ABCDEF0123456789";
constexpr char kFriend[] = "D41D8CD98F00B204E9800998ECF8427E";

std::string shortId(const std::string& id) { return ShortId(id, 11); }

// A one-to-one session of the master; the master's commands in that chat.
class MuteCommandsTest : public RepeatTest {
 protected:
  MuteCommandsTest() {
    bindMaster();
    privateMessage(kMaster, "open", "监控");
    takeCalls();
  }

  // The master's command in the session's chat; the answers, in order.
  std::vector<std::string> master(const std::string& text) {
    privateMessage(kMaster, "c" + std::to_string(++commands_), text);
    std::vector<std::string> answers;
    for (const HostCall& call : takeCalls()) {
      EXPECT_EQ(call, privateSend(kMaster, call.text, "c" + std::to_string(commands_)));
      answers.push_back(call.text);
    }
    return answers;
  }
  using Answers = std::vector<std::string>;

  // A message into the open session; `number` is the registry number it is to get, 0 when
  // it must not be forwarded.
  void expectForward(const ChatMessage& message, int number) {
    SCOPED_TRACE(message.text);
    const int before = state.replyRegistry.count(state.dataFolder());
    EXPECT_EQ(handleMessage(state, message), 0);
    if (number == 0) {
      EXPECT_EQ(takeCalls(), Calls{});
      EXPECT_EQ(state.replyRegistry.count(state.dataFolder()), before);
    } else {
      EXPECT_EQ(takeCalls(), Calls{privateSend(kMaster, forwardText(message, number), state.sessionReplyRef.get())});
      EXPECT_EQ(state.replyRegistry.count(state.dataFolder()), number);
    }
  }
  static ChatMessage fromGroup(const std::string& group, const std::string& text, const std::string& id) {
    return {ChatKind::kGroup, group, kMember, id, text};
  }
  static ChatMessage fromFriend(const std::string& sender, const std::string& text, const std::string& id) {
    return {ChatKind::kPrivate, "", sender, id, text};
  }

  std::string muteFile() const { return fileBytes(datafiles::kMuteFile); }

 private:
  int commands_ = 0;
};

TEST_F(MuteCommandsTest, AMutedGroupIsNoLongerForwardedUntilItIsUnmuted) {
  expectForward(fromGroup(kGroup, "第一条", "g1"), 1);
  expectForward(fromGroup(kOtherGroup, "第二条", "h1"), 2);
  EXPECT_EQ(master("屏蔽列表"), Answers{"屏蔽列表为空"});

  EXPECT_EQ(master("屏蔽1"), Answers{"已屏蔽群聊：" + shortId(kGroup)});
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n");
  expectForward(fromGroup(kGroup, "被屏蔽", "g2"), 0);
  expectForward(fromGroup(kOtherGroup, "第三条", "h2"), 3);
  // A friend whose id is the group's is another source.
  expectForward(fromFriend(kGroup, "同一个ID的好友", "f1"), 4);

  EXPECT_EQ(master("屏蔽1"), Answers{"已在屏蔽列表中"});
  EXPECT_EQ(master("屏蔽列表"), Answers{"屏蔽列表：\r\n1. 群聊 " + shortId(kGroup)});
  EXPECT_EQ(master("解除屏蔽1"), Answers{"已解除屏蔽群聊：" + shortId(kGroup)});
  EXPECT_EQ(muteFile(), "[屏蔽]\r\n");
  expectForward(fromGroup(kGroup, "又来了", "g3"), 5);
  EXPECT_EQ(master("屏蔽列表"), Answers{"屏蔽列表为空"});
}

TEST_F(MuteCommandsTest, AMutedFriendIsSilencedInItsOwnChatOnly) {
  expectForward(fromFriend(kFriend, "你好", "f1"), 1);
  EXPECT_EQ(master("屏蔽1"), Answers{"已屏蔽好友：" + shortId(kFriend)});
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kFriend + "=1\r\n");
  expectForward(fromFriend(kFriend, "还在吗", "f2"), 0);
  // In a group the friend is a member: the group is the source.
  const ChatMessage inGroup{ChatKind::kGroup, kGroup, kFriend, "g1", "群里说话"};
  expectForward(inGroup, 2);

  EXPECT_EQ(master("屏蔽2"), Answers{"已屏蔽群聊：" + shortId(kGroup)});
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kFriend + "=1\r\n" + kGroup + "=2\r\n");
  EXPECT_EQ(master("屏蔽列表"),
            Answers{"屏蔽列表：\r\n1. 好友 " + shortId(kFriend) + "\r\n2. 群聊 " + shortId(kGroup)});
  EXPECT_EQ(master("解除屏蔽1"), Answers{"已解除屏蔽好友：" + shortId(kFriend)});
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n");
  EXPECT_EQ(master("屏蔽列表"), Answers{"屏蔽列表：\r\n1. 群聊 " + shortId(kGroup)});
  expectForward(fromFriend(kFriend, "回来了", "f3"), 3);
}

TEST_F(MuteCommandsTest, NumbersAreReadAsTheQueryReadsThem) {
  expectForward(fromGroup(kGroup, "一", "g1"), 1);
  expectForward(fromFriend(kFriend, "二", "f1"), 2);
  writeFile(datafiles::kRegistryFile,
            "[msgid]\r\n1=" + std::string(kGroup) + ":g1:2\r\n2=" + kFriend + ":f1:1\r\n3=only-one-part\r\n");
  // 屏蔽01 and 屏蔽２ name no key ("01", "２"), however their numbers read.
  for (const char* text : {"屏蔽", "屏蔽0", "屏蔽-1", "屏蔽4", "屏蔽abc", "屏蔽3", "屏蔽列表x", "屏蔽01", "屏蔽２"})
    EXPECT_EQ(master(text), Answers{"ID不存在，请重新输入"}) << text;
  EXPECT_EQ(muteFile(), "<missing>");
  // A space before the number is harmless, as for 查询.
  EXPECT_EQ(master("屏蔽 1"), Answers{"已屏蔽群聊：" + shortId(kGroup)});
  EXPECT_EQ(master("屏蔽2"), Answers{"已屏蔽好友：" + shortId(kFriend)});
  // A position is the number as it is, never wrapped round into the list.
  for (const char* text :
       {"解除屏蔽", "解除屏蔽0", "解除屏蔽3", "解除屏蔽x", "解除屏蔽4294967297", "解除屏蔽-4294967295"})
    EXPECT_EQ(master(text), Answers{"序号不存在，请重新输入"}) << text;
  EXPECT_EQ(master("解除屏蔽 2"), Answers{"已解除屏蔽好友：" + shortId(kFriend)});
}

TEST_F(MuteCommandsTest, AnEntryOfAnyOtherKindIsAGroupAsTheQuerySays) {
  writeFile(datafiles::kRegistryFile, "[msgid]\r\n1=G1:m1:9\r\n");
  EXPECT_EQ(master("屏蔽1"), Answers{"已屏蔽群聊：┃..."});
  EXPECT_EQ(muteFile(), "[屏蔽]\r\nG1=2\r\n");
}

TEST_F(MuteCommandsTest, DeletingTheRegistryKeepsTheMutes) {
  expectForward(fromGroup(kGroup, "一", "g1"), 1);
  ASSERT_EQ(master("屏蔽1"), Answers{"已屏蔽群聊：" + shortId(kGroup)});
  EXPECT_EQ(master("删除所有ID"), Answers{"删除成功"});
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n");
  expectForward(fromGroup(kGroup, "二", "g2"), 0);
  expectForward(fromGroup(kOtherGroup, "三", "h1"), 1);
}

TEST_F(MuteCommandsTest, AMutedGroupsCommandsAndEventsWorkAsBefore) {
  expectForward(fromGroup(kGroup, "一", "g1"), 1);
  ASSERT_EQ(master("屏蔽1"), Answers{"已屏蔽群聊：" + shortId(kGroup)});
  groupMessage(kGroup, kMember, "g2", "#设置主人 123");
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "验证码错误", "g2")});
  groupMessage(kGroup, kMember, "g3", "复读收到 2");
  EXPECT_EQ(settledCalls(), (Calls{groupSend(kGroup, "收到", "g3"), groupSend(kGroup, "收到", "g3")}));
  EXPECT_EQ(event({kGroupDelRobotEvent, kGroup, kMember, "e1", "", "{}"}), 0);
  const Calls report = takeCalls();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].text.find("┃被踢出群"), std::string::npos);
  // The master in the muted group: commands are answered there.
  groupMessage(kGroup, kMaster, "g4", "屏蔽列表");
  EXPECT_EQ(takeCalls(), Calls{groupSend(kGroup, "屏蔽列表：\r\n1. 群聊 " + shortId(kGroup), "g4")});
}

TEST_F(MuteCommandsTest, AMuteFileThatCannotBeWrittenIsSaid) {
  expectForward(fromGroup(kGroup, "一", "g1"), 1);
  ASSERT_TRUE(os::systemFileSystem().makeFolders(folder.file(datafiles::kMuteFile) + os::kPathSeparator));
  EXPECT_EQ(master("屏蔽1"), Answers{kDataFileFailedAnswer});
  expectForward(fromGroup(kGroup, "二", "g2"), 2);
}

}  // namespace
}  // namespace corvalin::monitor
