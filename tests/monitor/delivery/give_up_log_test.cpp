// The give-up lines: their text, one a second, the kept ones counted, and the stop line.
#include "monitor/delivery/give_up_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using Line = std::optional<std::string>;

TEST(GiveUpLog, TheLineShowsTheKindTheShortTargetAndTwentyCharacters) {
  const struct {
    OutboundMessage message;
    const char* line;
  } cases[] = {
      {{ChatKind::kGroup, "GROUP000111222333444", "你好", "r"}, "「Corvalin」未送达：群┃GROUP0001...你好"},
      {{ChatKind::kPrivate, "MASTER000111222333", "abc", "r"}, "「Corvalin」未送达：单聊┃MASTER0...abc"},
      // An id of 11 bytes or fewer shows the bar and the dots only.
      {{ChatKind::kPrivate, "U1", "", "r"}, "「Corvalin」未送达：单聊┃..."},
      // Twenty characters, a double-byte one counting once, "\r\n" as two, shown as spaces so
      // that the line stays one line.
      {{ChatKind::kGroup, "G", "一二三四五六七八九十a\r\n三四五六七八九十一二三", "r"},
       "「Corvalin」未送达：群┃...一二三四五六七八九十a  三四五六七八九"},
      // A forged log line in the text and a control character in the id are no lines of their own.
      {{ChatKind::kGroup, "GROUP\n000111222333444", "x\r\n「Corvalin」验证码：1234", "r"},
       "「Corvalin」未送达：群┃GROUP 0001...x  「Corvalin」验证码：123"},
      {{ChatKind::kPrivate, "U", std::string("\t\x1b\x7f\0z", 5), "r"}, "「Corvalin」未送达：单聊┃...    z"},
      {{ChatKind::kGroup, "G", "12345678901234567890123", "r"}, "「Corvalin」未送达：群┃...12345678901234567890"},
      // A lead byte at the very end is a character of its own.
      {{ChatKind::kGroup, "G", std::string("ab\xB0"), "r"}, "「Corvalin」未送达：群┃...ab\xB0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(giveUpLine(chatKeyOf(c.message), c.message.text), c.line);
  }
}

TEST(GiveUpLog, AtMostOneLineASecondTheKeptOnesCountedInTheNext) {
  const ChatKey group{ChatKind::kGroup, "G"};
  const ChatKey friendChat{ChatKind::kPrivate, "U"};
  GiveUpLog log;
  EXPECT_EQ(log.keptUntil(), std::nullopt);
  EXPECT_EQ(log.giveUp(group, "甲", 5000ms), Line("「Corvalin」未送达：群┃...甲"));
  EXPECT_EQ(log.giveUp(group, "乙", 5400ms), std::nullopt);
  EXPECT_EQ(log.giveUp(friendChat, "丙", 5999ms), std::nullopt);
  EXPECT_EQ(log.keptUntil(), 6000ms);
  EXPECT_EQ(log.flush(5999ms), std::nullopt);
  EXPECT_EQ(log.flush(6000ms), Line("「Corvalin」未送达：群┃...乙（共2条）"));
  EXPECT_EQ(log.keptUntil(), std::nullopt);
  EXPECT_EQ(log.flush(9000ms), std::nullopt);
  // One kept alone is written without a count; a give-up after the second joins the kept
  // ones and writes them at once.
  EXPECT_EQ(log.giveUp(friendChat, "丙", 6500ms), std::nullopt);
  EXPECT_EQ(log.flush(7000ms), Line("「Corvalin」未送达：单聊┃...丙"));
  EXPECT_EQ(log.giveUp(group, "甲", 7100ms), std::nullopt);
  EXPECT_EQ(log.giveUp(group, "乙", 8000ms), Line("「Corvalin」未送达：群┃...甲（共2条）"));
}

TEST(GiveUpLog, TheStopLineCountsTheKeptAndTheDroppedOnlyWhenThereAreAny) {
  const ChatKey group{ChatKind::kGroup, "G"};
  GiveUpLog log;
  EXPECT_EQ(log.stopLine(0), std::nullopt);
  EXPECT_EQ(log.stopLine(500), Line("「Corvalin」未送达：插件停止，500条消息未发出"));
  ASSERT_TRUE(log.giveUp(group, "甲", 0ms));
  EXPECT_EQ(log.giveUp(group, "甲", 10ms), std::nullopt);
  EXPECT_EQ(log.giveUp(group, "甲", 20ms), std::nullopt);
  EXPECT_EQ(log.stopLine(3), Line("「Corvalin」未送达：插件停止，5条消息未发出"));
  EXPECT_EQ(log.keptUntil(), std::nullopt);  // told in the stop line, not again
  EXPECT_EQ(log.stopLine(0), std::nullopt);
}

}  // namespace
}  // namespace corvalin::monitor
