// Writing JSON text: compact and pretty layouts, escaping, and the text of numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json_object.h"
#include "support/memory_limit.h"

namespace corvalin::json {
namespace {

std::u16string prettyOf(const char16_t* text) {
  JsonObject doc;
  EXPECT_TRUE(doc.parseW(text));
  return doc.toTextW({}, true);
}

TEST(Writer, PrettyObjectsBreakAndIndentWhileArraysStayOnOneLine) {
  EXPECT_EQ(prettyOf(u"{}"), u"{\r\n}");
  EXPECT_EQ(prettyOf(u"{\"e\":{}}"), u"{\r\n\t\"e\":{\r\n\t}\r\n}");
  EXPECT_EQ(prettyOf(u"{\"a\":[1,2],\"b\":{\"d\":\"x/y\"}}"),
            u"{\r\n\t\"a\":[1,2],\r\n\t\"b\":{\r\n\t\t\"d\":\"x\\/y\"\r\n\t}\r\n}");
  EXPECT_EQ(prettyOf(u"[{\"a\":1},{\"b\":[{\"c\":2}]}]"),
            u"[{\r\n\t\t\"a\":1\r\n\t},{\r\n\t\t\"b\":[{\r\n\t\t\t\t\"c\":2\r\n\t\t\t}]\r\n\t}]");
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":[1,2]}"));
  EXPECT_EQ(doc.toText({}, true), "{\r\n\t\"a\":[1,2]\r\n}");
}

TEST(Writer, EscapingCoversOnlyTheJsonShortEscapes) {
  JsonObject doc;
  ASSERT_TRUE(doc.reset());
  ASSERT_TRUE(doc.storeStringW(u"k/\"", u"a/b\"c\nd\\e\b\f\r\t\x01'\u4E2D"));
  EXPECT_EQ(doc.toTextW(), u"{\"k\\/\\\"\":\"a\\/b\\\"c\\nd\\\\e\\b\\f\\r\\t\x01'\u4E2D\"}");
  EXPECT_EQ(doc.toTextW({}, false, false), u"{\"k/\"\":\"a/b\"c\nd\\e\b\f\r\t\x01'\u4E2D\"}");
}

TEST(Writer, NumbersSetByValueUseThirteenDigitsAndAThreeDigitExponent) {
  struct Row {
    double value;
    const char* text;
  } rows[] = {
      {1.5, "1.5"},
      {1e20, "1e+020"},
      {0.00001, "1e-005"},
      {0.0001, "0.0001"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {-2.5e-300, "-2.5e-300"},
      {0.1 + 0.2, "0.3"},
      {100.0, "100"},
      {0.0, "0"},
  };
  JsonObject doc;
  ASSERT_TRUE(doc.reset());
  for (const Row& row : rows) {
    ASSERT_TRUE(doc.storeReal("r", row.value));
    EXPECT_EQ(doc.getTextForm("r"), row.text);
    EXPECT_EQ(doc.toText("r"), row.text);
  }
  ASSERT_TRUE(doc.storeInteger("i", INT64_MIN));
  EXPECT_EQ(doc.getTextForm("i"), "-9223372036854775808");
  ASSERT_TRUE(doc.storeReal("n", std::numeric_limits<double>::infinity()));
  EXPECT_EQ(doc.getTextForm("n"), "inf");
}

TEST(Writer, StoredTextsAreWrittenAsTheyWereRead) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":1.50,\"b\":007,\"c\":True,\"d\":+1}"));
  EXPECT_EQ(doc.toText(), "{\"a\":1.50,\"b\":007,\"c\":True,\"d\":+1}");
  EXPECT_EQ(doc.toText("a"), "1.50");
  EXPECT_TRUE(doc.storeBoolean("e", true));
  EXPECT_EQ(doc.toText("e"), "true");
}

TEST(Writer, UnquoteDropsTheQuotesOfAStringOnly) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"s\":\"a/b\",\"l\":[\"x\"],\"t\":\"\"}"));
  EXPECT_EQ(doc.toText("s"), "a\\/b");
  EXPECT_EQ(doc.toText("s", false, false), "a/b");
  EXPECT_EQ(doc.toText("s", false, true, false), "\"a\\/b\"");
  EXPECT_EQ(doc.toText("l"), "[\"x\"]");
  EXPECT_EQ(doc.toText("t"), "");
  EXPECT_EQ(doc.toText("missing"), "");
  EXPECT_EQ(doc.toTextW(u"missing"), u"");
  EXPECT_EQ(doc.toTextW(u"s"), u"\"a\\/b\"");
}

TEST(Writer, EmptiedValuesWriteWhatIsLeft) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"s\":\"abc\",\"n\":5,\"b\":true,\"l\":[1,2]}"));
  for (const char* path : {"s", "n", "b", "l"}) doc.clearAt(path);
  EXPECT_EQ(doc.toText(), "{\"s\":\"\",\"n\":,\"b\":false,\"l\":[]}");
  EXPECT_FALSE(doc.getBoolean("b"));
  EXPECT_EQ(doc.kindOf("n"), 2);
}

TEST(Writer, TextThatRunsOutOfMemoryIsEmptyNotCut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve the address space that the limit would cap";
#endif
  const std::u16string big(size_t{16} << 20, u'x');  // 32 MiB of text: the writer needs as much again
  JsonObject doc;
  ASSERT_TRUE(doc.reset());
  ASSERT_TRUE(doc.storeStringW(u"a", u"1"));
  ASSERT_TRUE(doc.storeStringW(u"big", big));
  ASSERT_TRUE(doc.storeStringW(u"z", u"2"));
  std::u16string written;
  {
    const corvalin::testing::MemoryLimit limit(size_t{8} << 20);
    ASSERT_TRUE(limit.applied());
    written = doc.toTextW();
  }
  EXPECT_TRUE(written.empty()) << written.size() << " code units";
  // With memory back, the same document is written whole.
  EXPECT_EQ(doc.toTextW(), u"{\"a\":\"1\",\"big\":\"" + big + u"\",\"z\":\"2\"}");
}

}  // namespace
}  // namespace corvalin::json
