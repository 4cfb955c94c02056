#include "monitor/text/text_helpers.h"

#include <gtest/gtest.h>

#include <optional>

#include "monitor/chat/host_text.h"

namespace corvalin::monitor {
namespace {

using Pieces = std::vector<std::string>;

TEST(HostTextCopy, NullIsEmptyAndTextIsCopied) {
  EXPECT_EQ(HostTextCopy(nullptr), "");
  char host[] = "群消息";
  std::string copy = HostTextCopy(host);
  host[0] = 'x';
  EXPECT_EQ(copy, "群消息");
}

TEST(DigitsOf, KeepsOnlyAsciiDigitsInOrder) {
  EXPECT_EQ(DigitsOf("A1B2c3"), "123");
  EXPECT_EQ(DigitsOf("abcdef"), "");
  EXPECT_EQ(DigitsOf(""), "");
  EXPECT_EQ(DigitsOf("１２3中4"), "34");  // full-width digits are not ASCII digits
  EXPECT_EQ(DigitsOf("9\r\n8"), "98");
}

TEST(TextToInt, ReadsLeadingDecimalNumbers) {
  struct Case {
    std::string text;
    int32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"12abc", 12},
      {"-3", -3},
      {"+7", 7},
      {"  \t42 ", 42},
      {"abc12", 0},
      {"-", 0},
      {"１２３", 123},  // full-width digits
      {"　－５", -5},   // full-width space and minus
      {"２１４７４８３６４７", 2147483647},
      {"2147483648", -2147483647 - 1},  // wraps modulo 2^32
      {"4294967297", 1},
      {"-4294967295", 1},
      {"12中3", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

// The same reading, with none where TextToInt would wrap.
TEST(TextToInt, UnwrappedGivesNoneForNumbersBeyond32Bits) {
  struct Case {
    std::string text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"", 0},
      {" ２ x", 2},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},
      {"-4294967295", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"000000000000000000001", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToIntUnwrapped(c.text), c.value) << c.text;
}

TEST(SplitText, EmptyPiecesBetweenSeparatorsButNoneAtTheEnd) {
  struct Case {
    std::string text, separator;
    Pieces pieces;
  };
  const Case cases[] = {
      {" a  b ", " ", {"", "a", "", "b"}},
      {"", ",", {}},
      {"abc", ",", {"abc"}},
      {",", ",", {""}},
      {"a::b::", "::", {"a", "b"}},
      {"1:2:3", ":", {"1", "2", "3"}},
      // A "|" that is the second byte of a double-byte character is no separator.
      {"\xB0\x7C"
       "a|b",
       "|",
       {"\xB0\x7C"
        "a",
        "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.pieces) << c.text;
}

TEST(DropRightAndShortId, CutBytesFromTheEnd) {
  EXPECT_EQ(DropRight("abcdef", 2), "abcd");
  EXPECT_EQ(DropRight("abc", 3), "");
  EXPECT_EQ(DropRight("ab", 5), "");
  EXPECT_EQ(DropRight("abc", 0), "abc");
  EXPECT_EQ(ShortId("12345678901", 11), "┃...");
  EXPECT_EQ(ShortId("ABCDEF1234567890", 11), "┃ABCDE...");
  EXPECT_EQ(ShortId("G1234567890abc", 10), "┃G123...");
}

TEST(FindText, NeverMatchesInsideADoubleByteCharacter) {
  const std::string text = "\xB0[[x]";  // a lead byte with "[" as its second byte, then "[x]"
  EXPECT_EQ(findText(text, "["), 2u);
  EXPECT_EQ(findText(text, "[x]"), 2u);
  EXPECT_EQ(findText(text, "y"), std::string::npos);
  EXPECT_EQ(findText("a[b[", "[", 2), 3u);
}

}  // namespace
}  // namespace corvalin::monitor
