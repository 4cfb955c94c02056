#include "script/pattern_matcher.h"

#include <gtest/gtest.h>

namespace corvalin::script {
namespace {

std::vector<std::string> allMatches(const PatternMatcher& m) {
  std::vector<std::string> out;
  for (int i = 1; i <= m.matchCount(); ++i) out.push_back(m.matchText(i));
  return out;
}

TEST(PatternMatcher, DefaultsFindEveryMatchIgnoringCase) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("[0-9]", "a1b22c"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"1", "2", "2"}));
  EXPECT_EQ(m.getPattern(), "[0-9]");

  ASSERT_TRUE(m.execute("a", "aAbA"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"a", "A", "A"}));
  ASSERT_TRUE(m.execute("a", "aAbA", /*caseSensitive=*/true));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"a"}));
}

TEST(PatternMatcher, OptionsGlobalAndMultiline) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("[0-9]", "a1b22c", false, true, /*global=*/false));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"1"}));

  ASSERT_TRUE(m.execute("^x", "x1\nx2"));
  EXPECT_EQ(m.matchCount(), 2);
  ASSERT_TRUE(m.execute("^x", "x1\nx2", false, /*multiline=*/false));
  EXPECT_EQ(m.matchCount(), 1);
  ASSERT_TRUE(m.execute("[0-9]$", "x1\nx2", false, false));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"2"}));
}

TEST(PatternMatcher, NoMatchAndFailures) {
  PatternMatcher m;
  // Before any execute every read is empty.
  int position = 7;
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.matchText(1, &position), "");
  EXPECT_EQ(position, -1);
  EXPECT_EQ(m.getPattern(), "");
  EXPECT_EQ(m.replace("x"), "");
  EXPECT_EQ(m.subMatchCount(), 0);
  EXPECT_EQ(m.subMatchText(1, 1), "");

  ASSERT_TRUE(m.execute("[0-9]", "abc"));
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.matchText(1), "");
  EXPECT_EQ(m.replace("x"), "abc");

  EXPECT_FALSE(m.execute("(", "a(b"));
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.matchText(1), "");
  EXPECT_EQ(m.getPattern(), "(");
  EXPECT_EQ(m.replace("x"), "");
}

// The script dialect: \d and \w are ASCII only, \s includes the full-width space.
TEST(PatternMatcher, ClassesFollowTheScriptDialect) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("\\d", "１2３4"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"2", "4"}));
  ASSERT_TRUE(m.execute("\\w+", "中文ab_9"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"ab_9"}));
  ASSERT_TRUE(m.execute("[\\s]", "a　b c"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"　", " "}));
}

TEST(PatternMatcher, QuoteMarkerStandsForADoubleQuote) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("#引号x#引号", "a\"x\"b #引号x#引号", false, true, true, /*quoteMarker=*/true));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"\"x\""}));
  EXPECT_EQ(m.getPattern(), "\"x\"");
  ASSERT_TRUE(m.execute("#引号x#引号", "a\"x\"b #引号x#引号"));
  EXPECT_EQ(allMatches(m), (std::vector<std::string>{"#引号x#引号"}));
}

TEST(PatternMatcher, PositionsCountBytesOfTheSubject) {
  PatternMatcher m;
  int position = -5;
  ASSERT_TRUE(m.execute("[0-9]", "中a1"));
  EXPECT_EQ(m.matchText(1, &position), "1");
  EXPECT_EQ(position, 3);

  ASSERT_TRUE(m.execute("(文)(b+)", "中文bb文bbb"));
  ASSERT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.subMatchCount(), 2);
  EXPECT_EQ(m.matchText(2, &position), "文bbb");
  EXPECT_EQ(position, 6);
  EXPECT_EQ(m.subMatchText(2, 2, &position), "bbb");
  EXPECT_EQ(position, 8);
  EXPECT_EQ(m.subMatchText(1, 1, &position), "文");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(m.subMatchText(1, 3, &position), "");
  EXPECT_EQ(position, -1);
  EXPECT_EQ(m.subMatchText(3, 1), "");
}

TEST(PatternMatcher, GroupsThatTookPartInNothingAreEmpty) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("(a)|(b)", "b"));
  EXPECT_EQ(m.subMatchCount(), 2);
  EXPECT_EQ(m.subMatchText(1, 1), "");
  EXPECT_EQ(m.subMatchText(1, 2), "b");
}

TEST(PatternMatcher, ReplaceUsesTheLastExecuteAndItsOptions) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("([0-9])", "a1b2"));
  EXPECT_EQ(m.replace("<$1>"), "a<1>b<2>");
  ASSERT_TRUE(m.execute("([0-9])", "a1b2", false, true, false));
  EXPECT_EQ(m.replace("<$&$&>"), "a<11>b2");
  ASSERT_TRUE(m.execute("文", "中文字"));
  EXPECT_EQ(m.replace("-"), "中-字");
}

// A machine without the component: execute fails and every read is empty.
class MissingComponent final : public PatternComponent {
 public:
  std::shared_ptr<const PatternSearch> execute(const std::u16string&, const std::u16string&,
                                               const PatternOptions&) override {
    return nullptr;
  }
  std::unique_ptr<PatternComponent> another() const override { return std::make_unique<MissingComponent>(); }
};

TEST(PatternMatcher, WithoutTheComponentNothingMatches) {
  PatternMatcher m(std::make_unique<MissingComponent>());
  EXPECT_FALSE(m.execute("[0-9]", "a1"));
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.matchText(1), "");
  EXPECT_EQ(m.getPattern(), "");
  EXPECT_EQ(m.replace("x"), "");
  EXPECT_EQ(m.subMatchCount(), 0);
}

TEST(PatternMatcher, CopySharesMatchesAndKeepsItsOwnSubject) {
  PatternMatcher m;
  ASSERT_TRUE(m.execute("[0-9]", "x7y8"));
  PatternMatcher copy(m);
  ASSERT_TRUE(m.execute("z", "zz"));
  EXPECT_EQ(allMatches(copy), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(copy.replace("#"), "x#y#");
  EXPECT_EQ(m.matchCount(), 2);
  ASSERT_TRUE(copy.execute("q", "q"));
  EXPECT_EQ(copy.matchCount(), 1);
}

}  // namespace
}  // namespace corvalin::script
