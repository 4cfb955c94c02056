// The code page 936 edge: a wide text ends at its first NUL, and member names found by their code
// page bytes are the members the converted names find.
#include "json/text_edge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_object.h"
#include "os/codec.h"

namespace corvalin::json {
namespace {

TEST(TextEdge, AWideTextEndsAtItsFirstNulWhereverItIs) {
  // Units whose low or high byte is zero are not NULs.
  for (size_t length = 0; length <= 40; ++length) {
    std::u16string text;
    for (size_t k = 0; k < length; ++k) text.push_back(k % 2 ? u'\u0100' : u'\uFF00');
    EXPECT_EQ(upToNul(text).size(), length);
    for (size_t nul = 0; nul < length; ++nul) {
      std::u16string cut = text;
      cut[nul] = u'\0';
      if (nul + 1 < length) cut[length - 1] = u'\0';
      EXPECT_EQ(upToNul(cut).size(), nul) << "length " << length;
    }
  }
}

TEST(TextEdge, ArgumentsShorterAndLongerThanTheInlineBufferConvertAlike) {
  // Pairs and a lone lead byte at the end on both sides of the 64 bytes converted in place.
  for (size_t length = 58; length <= 70; ++length) {
    SCOPED_TRACE(length);
    std::string name(length % 2, 'a');
    std::u16string wide(length % 2, u'a');
    while (name.size() < length) {
      name += "键";
      wide += u"键";
    }
    JsonObject doc;
    ASSERT_TRUE(doc.parseW(u"{\"" + wide + u"\":1,\"" + wide + u"?\":2}"));
    EXPECT_EQ(doc.getInteger(name), 1);
    EXPECT_EQ(doc.getInteger(name + "\x81"), 2);
    EXPECT_EQ(doc.keyOf(name + "\x81"), name + "?");
  }
}

// Enough lookups by text for the Object to get its index of code page forms.
constexpr int kLookupsForAnIndex = 16;

TEST(TextLookup, NamesFoundByTheirBytesAreTheMembersTheirConversionFinds) {
  JsonObject doc;
  // A key the code page lacks (its code page form "?" does not convert back) next to a real "?";
  // keys whose bytes a path reads otherwise (segments, the empty path); more than eight members, so
  // that the Object has the member table that gets the index.
  ASSERT_TRUE(
      doc.parseW(u"{\"输出日志\":1,\"a[0]\":2,\"?\":3,\"\u0E01\":4,\"x\":5,\"\u20AC\":6,\"标题\":{\"k\":7},"
                 u"\"a.b\":8,\"a\":{\"b\":9},\"\":10,\"标题.k\":11}"));
  for (int round = 0; round < kLookupsForAnIndex; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(doc.getInteger("输出日志"), 1);
    EXPECT_EQ(doc.getInteger("a\\[0\\]"), 2);
    EXPECT_EQ(doc.getInteger("?"), 3);
    EXPECT_EQ(doc.getInteger("x"), 5);
    EXPECT_EQ(doc.getInteger("\x80"), 6);  // the euro sign's single byte
    EXPECT_EQ(doc.getInteger("标题.k"), 7);
    EXPECT_EQ(doc.getInteger("a.b"), 9);
    EXPECT_EQ(doc.getInteger("a\\.b"), 8);
    EXPECT_EQ(doc.getInteger(""), 0);                        // the Object itself
    EXPECT_EQ(doc.getInteger(std::string("x\0a.b", 5)), 5);  // read up to the NUL
    EXPECT_EQ(doc.getInteger("缺少"), 0);
    // Bytes the converter does not take as they stand find what their conversion finds.
    for (const char* odd : {"\x81", "\xFF", "\x81\x7F", "a\xFE"}) {
      EXPECT_EQ(doc.kindOf(odd), doc.kindOfW(os::toWide(odd))) << odd;
    }
  }
}

TEST(TextLookup, ChangesToTheMembersAreSeenByLaterLookups) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"甲\":1,\"乙\":2,\"丙\":3}"));
  const auto lookUpAll = [&doc] {
    std::vector<int64_t> values;
    for (int round = 0; round < kLookupsForAnIndex; ++round) {
      values = {doc.getInteger("甲"), doc.getInteger("乙"), doc.getInteger("丙"), doc.getInteger("丁")};
    }
    return values;
  };
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{1, 2, 3, 0}));
  ASSERT_TRUE(doc.deleteMember("甲"));
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{0, 2, 3, 0}));
  ASSERT_TRUE(doc.sortMembers());
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{0, 2, 3, 0}));
  ASSERT_TRUE(doc.storeInteger("丁", 4));
  ASSERT_TRUE(doc.storeInteger("乙", 5));
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{0, 5, 3, 4}));
  doc.clearAt();
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{0, 0, 0, 0}));
  ASSERT_TRUE(doc.parse("{\"丙\":6}"));
  EXPECT_EQ(lookUpAll(), (std::vector<int64_t>{0, 0, 6, 0}));
}

}  // namespace
}  // namespace corvalin::json
