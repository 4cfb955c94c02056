#include "os/codec.h"

#include <gtest/gtest.h>

namespace corvalin::os {
namespace {

TEST(Codec, LiteralsAreGbkBytesAndConvertBothWays) {
  const std::string text = "中文abc";
  EXPECT_EQ(text, std::string("\xD6\xD0\xCE\xC4") + "abc");
  EXPECT_EQ(toWide(text), u"中文abc");
  EXPECT_EQ(fromWide(u"中文abc"), text);
  EXPECT_EQ(toWide("─┃"), u"─┃");
  EXPECT_EQ(std::string("─┃"), std::string("\xA9\xA4\xA9\xA7"));
}

TEST(Codec, CharactersTheCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(fromWide(u"a\u0E01b"), "a?b");       // Thai is not in code page 936
  EXPECT_EQ(fromWide(u"x\U0001F600y"), "x??y");  // one per code unit of a surrogate pair
  EXPECT_EQ(fromWide(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b");
}

TEST(Codec, BytesTheCodePageCannotDecodeBecomeQuestionMarksAndTheRestSurvives) {
  EXPECT_EQ(toWide("a\x81"), u"a?");  // a lead byte with nothing behind it
#ifdef _WIN32
  // The system's converter takes the byte that cannot complete a lead byte into its "?".
  EXPECT_EQ(toWide("\x81\x20z"), u"?z");
  EXPECT_EQ(toWide("x\x81\x7F"), u"x?");
#else
  EXPECT_EQ(toWide("\x81\x20z"), u"? z");
  EXPECT_EQ(toWide("x\x81\x7F"), u"x?\x7F");  // DEL is no trail byte
#endif
}

TEST(Codec, EmptyTextsStayEmpty) {
  EXPECT_EQ(toWide(""), u"");
  EXPECT_EQ(fromWide(u""), "");
}

TEST(Codec, Utf8RoundTripsAndReplacesMalformedInput) {
  const std::u16string wide = u"插件数据 \U0001F600 ok";
  EXPECT_EQ(wideFromUtf8(utf8FromWide(wide)), wide);
  EXPECT_EQ(utf8FromCp936("插件"), "\xE6\x8F\x92\xE4\xBB\xB6");
  EXPECT_EQ(wideFromUtf8(std::string("a\xFF") + "b"), u"a\uFFFDb");
  EXPECT_EQ(wideFromUtf8("\xE4\xB8"), u"\uFFFD\uFFFD");  // truncated sequence
  EXPECT_EQ(wideFromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong NUL
}

}  // namespace
}  // namespace corvalin::os
