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
      // Twenty characters, a double-byte one counting once, "\r\n" as two.
      {{ChatKind::kGroup, "G", "一二三四五六七八九十a\r\n三四五六七八九十一二三", "r"},
       "「Corvalin」未送达：群┃...一二三四五六七八九十a\r\n三四五六七八九"},
      {{ChatKind::kGroup, "G", "12345678901234567890123", "r"}, "「Corvalin」未送达：群┃...12345678901234567890"},
      // A lead byte at the very end is a character of its own.
      {{ChatKind::kGroup, "G", std::string("ab\xB0"), "r"}, "「Corvalin」未送达：群┃...ab\xB0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(giveUpLine(c.message), c.line);
  }
}

TEST(GiveUpLog, AtMostOneLineASecondTheKeptOnesCountedInTheNext) {
  const OutboundMessage first{ChatKind::kGroup, "G", "甲", "r"};
  const OutboundMessage second{ChatKind::kGroup, "G", "乙", "r"};
  const OutboundMessage third{ChatKind::kPrivate, "U", "丙", "r"};
  GiveUpLog log;
  EXPECT_EQ(log.keptUntil(), std::nullopt);
  EXPECT_EQ(log.giveUp(first, 5000ms), Line("「Corvalin」未送达：群┃...甲"));
  EXPECT_EQ(log.giveUp(second, 5400ms), std::nullopt);
  EXPECT_EQ(log.giveUp(third, 5999ms), std::nullopt);
  EXPECT_EQ(log.keptUntil(), 6000ms);
  EXPECT_EQ(log.flush(5999ms), std::nullopt);
  EXPECT_EQ(log.flush(6000ms), Line("「Corvalin」未送达：群┃...乙（共2条）"));
  EXPECT_EQ(log.keptUntil(), std::nullopt);
  EXPECT_EQ(log.flush(9000ms), std::nullopt);
  // One kept alone is written without a count; a give-up after the second joins the kept
  // ones and writes them at once.
  EXPECT_EQ(log.giveUp(third, 6500ms), std::nullopt);
  EXPECT_EQ(log.flush(7000ms), Line("「Corvalin」未送达：单聊┃...丙"));
  EXPECT_EQ(log.giveUp(first, 7100ms), std::nullopt);
  EXPECT_EQ(log.giveUp(second, 8000ms), Line("「Corvalin」未送达：群┃...甲（共2条）"));
}

TEST(GiveUpLog, TheStopLineCountsTheKeptAndTheDroppedOnlyWhenThereAreAny) {
  const OutboundMessage message{ChatKind::kGroup, "G", "甲", "r"};
  GiveUpLog log;
  EXPECT_EQ(log.stopLine(0), std::nullopt);
  EXPECT_EQ(log.stopLine(500), Line("「Corvalin」未送达：插件停止，500条消息未发出"));
  ASSERT_TRUE(log.giveUp(message, 0ms));
  EXPECT_EQ(log.giveUp(message, 10ms), std::nullopt);
  EXPECT_EQ(log.giveUp(message, 20ms), std::nullopt);
  EXPECT_EQ(log.stopLine(3), Line("「Corvalin」未送达：插件停止，5条消息未发出"));
  EXPECT_EQ(log.keptUntil(), std::nullopt);  // told in the stop line, not again
  EXPECT_EQ(log.stopLine(0), std::nullopt);
}

}  // namespace
}  // namespace corvalin::monitor
