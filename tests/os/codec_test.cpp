// The converter's contract, the same on both builds (natively the portable converter, on Windows
// the system's).
#include "os/codec.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(Codec, CharactersTheCodePageLacksBecomeTheirBestFitOrQuestionMarks) {
  const struct {
    std::u16string wide;
    std::string cp936;
  } cases[] = {
      {u"\u0100", "\xA8\xA1"},  // as U+0101, the best fit stored files rely on
      {u"\u00C0", "\xA8\xA4"},  // as U+00E0
      {u"\u20AC", "\x80"},
      {u"\uF8F5", "\xFF"},
      {u"a\u0E01b", "a?b"},       // Thai is not in code page 936
      {u"x\U0001F600y", "x??y"},  // one per code unit of a surrogate pair
      {std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
      {std::u16string(1, u'\0') + u"a", std::string(1, '\0') + "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(fromWide(c.wide), c.cp936) << utf8FromWide(c.wide);
}

TEST(Codec, BytesTheCodePageCannotDecodeBecomeQuestionMarksAndTheRestSurvives) {
  const struct {
    std::string cp936;
    std::u16string wide;
  } cases[] = {
      {"a\x81", u"a?"},                                         // a lead byte with nothing behind it
      {std::string("\x81\0z", 3), std::u16string(u"?\0z", 3)},  // nor with a NUL
      {"\x81\x20z", u"?z"},  // any other byte makes a pair with it, here one the code page lacks
      {"x\x81\x7F", u"x?"},
      {"\x81\x40", u"\u4E02"},
      {"\x81\x81\x40", u"\u4E96@"},
      {"\x80\xFF", u"\u20AC\uF8F5"},
      {"\xA8\xA1", u"\u0101"},
  };
  for (const auto& c : cases) EXPECT_EQ(toWide(c.cp936), c.wide) << utf8FromWide(toWide(c.cp936));
}

TEST(Codec, ConvertsIntoTheCallersBufferAsIntoAText) {
  const std::string texts[] = {"", "abc", "中文abc\x81", std::string(40, 'x') + "键\xFF" + std::string(17, 'y')};
  for (const std::string& text : texts) {
    std::u16string buffer(text.size() + 1, u'#');
    const size_t length = toWide(text, buffer.data());
    EXPECT_EQ(buffer.substr(0, length), toWide(text));
    EXPECT_EQ(buffer.substr(length), std::u16string(text.size() + 1 - length, u'#')) << "written beyond the text";
  }
}

TEST(Codec, ConversionUpToTheFirstNulStopsThereWhereverItIs) {
  // ASCII runs longer than the blocks converted at once, pairs and a lead byte around them, and
  // a NUL at each place in turn (or none).
  const std::string text = std::string(37, 'x') + "键\x81" + std::string(40, 'y') + "中文\xFF" + std::string(9, 'z');
  for (size_t nul = 0; nul <= text.size(); ++nul) {
    SCOPED_TRACE(nul);
    std::string cut = text;
    if (nul < cut.size()) cut[nul] = '\0';
    std::u16string buffer(cut.size() + 1, u'#');
    const size_t length = toWideUpToNul(cut, buffer.data());
    EXPECT_EQ(buffer.substr(0, length), toWide(std::string_view(cut).substr(0, nul)));
    EXPECT_EQ(buffer.substr(length), std::u16string(cut.size() + 1 - length, u'#')) << "written beyond the NUL";
  }
  // A lead byte just before the NUL is one the code page cannot decode.
  char16_t buffer[4];
  EXPECT_EQ(std::u16string(buffer, toWideUpToNul(std::string("a\x81\0b", 4), buffer)), u"a?");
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
