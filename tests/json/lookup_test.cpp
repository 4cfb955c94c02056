// Lookups: what each getter reads from each kind of value, and what a missing value gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

// Reads one fixture document through the getters, by narrow and wide paths, and checks what each
// kind of value gives. A getter that finds nothing or the wrong kind answers with a neutral value
// such as 0, false or an empty text, and kindOf tells the cases apart, with -1 for no value. SetUp
// parses the document anew for each test, so a test may replace or edit it.
class Lookup : public testing::Test {
 protected:
  void SetUp() override {
    // The parser accepts bare keys and single quotes. The two spellings 2.9 and 1.50 and the
    // quoted 2 are there to show truncation, kept source text and the lack of conversion from
    // strings.
    ASSERT_TRUE(doc.parse("{a:1,b:'2',c:2.9,d:-2.9,e:true,f:null,g:\"a/b\",h:1.50,i:[1,{j:2}]}"));
  }
  JsonObject doc;
};

TEST_F(Lookup, ScalarGettersByKind) {
  struct Row {
    const char* path;
    int32_t kind;
    int64_t integer;
    double real;
    bool boolean;
    const char* string;
    const char* textForm;
  };
  // Numbers convert between the two numeric getters, truncating toward zero: -2.9 reads as -2.
  // Nothing else converts, so the string 2 reads as 0 and the number 1 is not true. The text form
  // is the source spelling for numbers, as in 1.50, and is empty for strings and arrays.
  const Row rows[] = {
      {"a", 2, 1, 1.0, false, "", "1"},      {"b", 4, 0, 0.0, false, "2", ""},
      {"c", 1, 2, 2.9, false, "", "2.9"},    {"d", 1, -2, -2.9, false, "", "-2.9"},
      {"e", 3, 0, 0.0, true, "", "true"},    {"f", 0, 0, 0.0, false, "", "null"},
      {"g", 4, 0, 0.0, false, "a/b", ""},    {"h", 1, 1, 1.5, false, "", "1.50"},
      {"i", 5, 0, 0.0, false, "", ""},       {"missing", -1, 0, 0.0, false, "", ""},
      {"i[1].j", 2, 2, 2.0, false, "", "2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(doc.kindOf(row.path), row.kind);
    EXPECT_EQ(doc.getInteger(row.path), row.integer);
    EXPECT_DOUBLE_EQ(doc.getReal(row.path), row.real);
    EXPECT_EQ(doc.getBoolean(row.path), row.boolean);
    EXPECT_EQ(doc.getString(row.path), row.string);
    EXPECT_EQ(doc.getTextForm(row.path), row.textForm);
    // Widening one char at a time is correct only because these paths are all ASCII.
    const std::u16string widePath(row.path, row.path + std::char_traits<char>::length(row.path));
    EXPECT_EQ(doc.kindOfW(widePath), row.kind);
    EXPECT_EQ(doc.getIntegerW(widePath), row.integer);
  }
}

TEST_F(Lookup, RealsOutsideTheIntegerRangeReadAsTheSmallestInteger) {
  ASSERT_TRUE(doc.parse("[1e300,-1e300,12.9,-12.9,4.5e15]"));
  // Both signs give INT64_MIN, so the result does not show in which direction the value was out of
  // range.
  EXPECT_EQ(doc.getInteger("[0]"), INT64_MIN);
  EXPECT_EQ(doc.getInteger("[1]"), INT64_MIN);
  EXPECT_EQ(doc.getInteger("[2]"), 12);
  EXPECT_EQ(doc.getInteger("[3]"), -12);
  EXPECT_EQ(doc.getInteger("[4]"), 4500000000000000);
}

TEST_F(Lookup, CountsParentsKeysAndChildren) {
  EXPECT_EQ(doc.countOf(), 9);
  EXPECT_EQ(doc.countOf("i"), 2);
  // A scalar and a missing path both count as 0.
  EXPECT_EQ(doc.countOf("a"), 0);
  EXPECT_EQ(doc.countOf("zz"), 0);
  JsonObject second = doc.childAt(1);
  EXPECT_EQ(second.keyOf(), "b");
  EXPECT_EQ(second.parentOf().countOf(), 9);
  EXPECT_EQ(doc.childAt("i", 1).toText(), "{\"j\":2}");
  EXPECT_EQ(doc.childAt("i", 2).kindOf(), -1);
  EXPECT_EQ(doc.childAt(-1).kindOf(), -1);
  EXPECT_EQ(doc.childAt("i", 0).keyOf(), "");  // an element has no key
  EXPECT_EQ(doc.parentOf().kindOf(), -1);
  EXPECT_EQ(doc.parentOf("nothing").kindOf(), -1);
  EXPECT_EQ(doc.memberOf("i", "j").kindOf(), -1);  // i is an Array
  EXPECT_EQ(doc.memberOf("i", "j").getInteger(), 0);
  EXPECT_EQ(doc.memberOf("i[1]", "j").getInteger(), 2);
  EXPECT_EQ(doc.memberOfW(u"e").getBoolean(), true);
}

TEST_F(Lookup, ExistsNeedsAtLeastOneSegment) {
  EXPECT_FALSE(doc.exists(""));
  // Dots alone yield no segment, so this is the same as an empty path.
  EXPECT_FALSE(doc.exists("..."));
  EXPECT_TRUE(doc.exists("f"));
  EXPECT_TRUE(doc.existsW(u"i[1].j"));
  // b is a string, so it has no members; the lookup fails without converting it.
  EXPECT_FALSE(doc.exists("b.c"));
  EXPECT_FALSE(JsonObject().exists("a"));
}

TEST_F(Lookup, GetKeysReplacesOrLeavesTheArray) {
  ASSERT_TRUE(doc.parse("{b:1,a:2,e:{}}"));
  std::vector<std::string> keys{"old"};
  EXPECT_EQ(doc.getKeys(keys), 3);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "e"}));
  keys = {"old"};
  // A value that is not an object leaves the caller's vector alone, while the empty object below
  // clears it. Both return 0, so the count alone does not show whether old keys remain.
  EXPECT_EQ(doc.getKeys("a", keys), 0);
  EXPECT_EQ(keys, std::vector<std::string>{"old"});
  EXPECT_EQ(doc.getKeys("e", keys), 0);
  EXPECT_TRUE(keys.empty());
  std::vector<std::u16string> wide;
  EXPECT_EQ(doc.getKeysW(wide), 3);
  EXPECT_EQ(wide.front(), u"b");
}

TEST_F(Lookup, GetChildrenSharesTheChildrenOrLeavesTheArray) {
  std::vector<JsonObject> children(1);
  EXPECT_EQ(doc.getChildren("i", children), 2);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_TRUE(children[1].storeInteger("j", 7));
  EXPECT_EQ(doc.getInteger("i[1].j"), 7);  // shared, not copied
  ASSERT_TRUE(doc.parse("{e:{},f:[]}"));
  // Unlike getKeys, an empty container leaves the vector as it was. The two entries are still the
  // children of the earlier document, kept alive by their handles.
  EXPECT_EQ(doc.getChildren("e", children), 0);
  EXPECT_EQ(doc.getChildren("f", children), 0);
  EXPECT_EQ(children.size(), 2u);
  EXPECT_EQ(doc.getChildren(children), 2);
  EXPECT_EQ(children[0].keyOf(), "e");
}

TEST_F(Lookup, ChineseKeysAndValuesConvertAtTheEdge) {
  ASSERT_TRUE(doc.parse("{\"名字\":\"张三\",\"列表\":[\"甲\"]}"));
  EXPECT_EQ(doc.getString("名字"), "张三");
  // The same key is found through UTF-8 and UTF-16 alike, and the result comes back in the
  // encoding of the call.
  EXPECT_EQ(doc.getStringW(u"名字"), u"张三");
  EXPECT_EQ(doc.getString("列表[0]"), "甲");
  std::vector<std::string> keys;
  doc.getKeys(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"名字", "列表"}));
}

}  // namespace
}  // namespace corvalin::json
