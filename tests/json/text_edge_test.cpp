// The code page 936 edge: the pair table decodes exactly as the system converter does, and
// member names found by their code page bytes are the members the converted names find.
#include "json/text_edge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/cp936_pairs.h"
#include "json/json_object.h"
#include "os/codec.h"

namespace corvalin::json {
namespace {

// The table's answer, where it gives one, against the converter's.
void expectDecodedAsTheConverterDoes(const std::string& bytes) {
  std::u16string decoded(bytes.size(), u'\0');
  const ptrdiff_t length = decodeCp936(bytes, decoded.data());
  if (length < 0) return;
  decoded.resize(static_cast<size_t>(length));
  EXPECT_EQ(decoded, os::toWide(bytes)) << "bytes of length " << bytes.size();
}

TEST(Cp936Pairs, EveryPairAloneAndInTextDecodesAsTheConverterDoes) {
  int decoded = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x30; trail <= 0xFF; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      expectDecodedAsTheConverterDoes(pair);
      expectDecodedAsTheConverterDoes("a" + pair + "[b");
      std::u16string out(2, u'\0');
      decoded += decodeCp936(pair, out.data()) == 1;
    }
  }
  EXPECT_GT(decoded, 20000);  // GBK's double-byte characters are taken from the table
}

TEST(Cp936Pairs, RandomTextsDecodeAsTheConverterDoes) {
  std::mt19937 random(936);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const size_t length = random() % 40;
    for (size_t k = 0; k < length; ++k) {
      // Mostly ASCII and lead bytes, so that pairs, runs of sixteen ASCII bytes and broken pairs
      // all come up.
      const unsigned kind = random() % 4;
      bytes.push_back(static_cast<char>(kind < 2 ? 0x20 + random() % 0x5F : 0x80 + random() % 0x80));
    }
    expectDecodedAsTheConverterDoes(bytes);
  }
}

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

TEST(Cp936Pairs, AsciiNarrowsToItself) {
  std::u16string wide;
  for (int k = 1; k < 0x80; ++k) wide.push_back(static_cast<char16_t>(k));
  wide += wide;
  ASSERT_TRUE(isAscii(wide));
  std::string narrow(wide.size(), '\0');
  narrowAscii(wide, narrow.data());
  EXPECT_EQ(narrow, os::fromWide(wide));
  EXPECT_FALSE(isAscii(u"abcdefghijklmnop\u0080"));
  EXPECT_FALSE(isAscii(u"\u4E2D"));
}

// Enough lookups by text for the Object to get its index of code page forms.
constexpr int kLookupsForAnIndex = 16;

TEST(TextLookup, NamesFoundByTheirBytesAreTheMembersTheirConversionFinds) {
  JsonObject doc;
  // A key the code page lacks (its code page form "?" does not convert back) next to a real "?".
  ASSERT_TRUE(doc.parseW(u"{\"输出日志\":1,\"a[0]\":2,\"?\":3,\"\u0E01\":4,\"x\":5,\"\u20AC\":6,\"标题\":{\"k\":7}}"));
  for (int round = 0; round < kLookupsForAnIndex; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(doc.getInteger("输出日志"), 1);
    EXPECT_EQ(doc.getInteger("a\\[0\\]"), 2);
    EXPECT_EQ(doc.getInteger("?"), 3);
    EXPECT_EQ(doc.getInteger("x"), 5);
    EXPECT_EQ(doc.getInteger("\x80"), 6);  // the euro sign's single byte
    EXPECT_EQ(doc.getInteger("标题.k"), 7);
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
