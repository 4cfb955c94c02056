#include "monitor/repeat/repeat_arguments.h"

#include <gtest/gtest.h>

#include "monitor/repeat/repeat_arguments.h"

namespace corvalin::monitor {

void PrintTo(const RepeatArguments& a, std::ostream* out) { *out << "{" << a.content << ", " << a.count << "}"; }
void PrintTo(const RepeatJob& j, std::ostream* out) {
  *out << "{" << j.content << "|" << j.target << "|" << j.reference << "}";
}

namespace {

struct SplitCase {
  const char* rest;  // the text after the command word
  const char* content;
  int32_t count;
};

TEST(RepeatArguments, SplitsContentAndCount) {
  const SplitCase cases[] = {
      {"你好", "你好", 1},        // a single word is the content, sent once
      {"", "", 1},                // nothing after the word
      {" 你好", "", 0},           // a space and one word: that word is the count, 0
      {" ", " ", 1},              // one space: one empty word, so the whole rest
      {" 你好 3", " 你好", 3},    // the empty first word joins the second with a space
      {"你好 3", "你好", 3},      //
      {"a b  c 2", "a b  c", 2},  // runs of spaces come back as they were
      {"你好 0", "你好", 0},      //
      {"你好 -4", "你好", -4},    //
      {"你好 x", "你好", 0},      // a count that is no number reads as 0
      {"你好 ３", "你好", 3},     // full-width digits
      {"你好 3 ", "你好", 3},     // the trailing space adds no word
      {"你好 100", "你好", 100},  //
      {"你好 101", "你好", kMaxRepeatCount},
      {"你好 2000000000", "你好", kMaxRepeatCount},
      {"你好 4294967298", "你好", 2},  // the count wraps modulo 2^32
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(repeatArguments(c.rest), (RepeatArguments{c.content, c.count})) << "rest: \"" << c.rest << "\"";
  }
}

TEST(RepeatJob, TextJoinsThePartsAndSplitsBack) {
  const std::string text = repeatJobText("你好", "10001", "msg-1");
  EXPECT_EQ(text, "你好:::10001:::msg-1");
  EXPECT_EQ(parseRepeatJob(text), (RepeatJob{"你好", "10001", "msg-1"}));
}

TEST(RepeatJob, SplitKeepsTheLastThreePieces) {
  const struct {
    RepeatJob sent;
    RepeatJob parsed;
  } cases[] = {
      {{"a:::b", "t", "r"}, {"b", "t", "r"}},  // the content loses what precedes its last ":::"
      {{"x:::y:::z", "t", "r"}, {"z", "t", "r"}},
      {{"", "t", "r"}, {"", "t", "r"}},
      {{"c", "t", ""}, {"c", "t", ""}},  // an empty reference stays in its place
      {{"c", "", ""}, {"c", "", ""}},
      {{"注意:", "t", "r"}, {"注意:", "t", "r"}},  // a colon or two at the end stay in the content
      {{"a::", "t", "r"}, {"a::", "t", "r"}},
      {{"a::::b", "t", "r"}, {"b", "t", "r"}},  // four colons: the last three separate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseRepeatJob(repeatJobText(c.sent.content, c.sent.target, c.sent.reference)), c.parsed)
        << c.sent.content << "|" << c.sent.target << "|" << c.sent.reference;
  }
  // A text that is no job at all still gives three parts.
  EXPECT_EQ(parseRepeatJob("abc"), (RepeatJob{"", "", "abc"}));
}

}  // namespace
}  // namespace corvalin::monitor
