// Handles share documents; copies, resets, clears and inner handles keep what they hold alive.
#include <gtest/gtest.h>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

// Checks which handles see a change and which values survive when a handle lets go. Copies and
// inner handles refer to the same nodes, so parse, which refills a node in place, shows through
// all of them, while reset and clear affect only the handle they are called on. The last two tests
// apply this to a table of names read by lookups and to a parameter list built by stores.
TEST(HandleLifetime, CopiesShareOneDocumentAndOutliveEachOther) {
  JsonObject original;
  ASSERT_TRUE(original.parse("{\"a\":1}"));
  JsonObject copy(original);
  EXPECT_TRUE(copy.storeInteger("b", 2));
  EXPECT_EQ(original.getInteger("b"), 2);
  EXPECT_TRUE(original.parse("{\"c\":3}"));  // parsing fills the shared node in place
  EXPECT_EQ(copy.toText(), "{\"c\":3}");
  {
    JsonObject doomed(copy);
    doomed.clear();
    EXPECT_EQ(doomed.kindOf(), -1);
  }
  original = JsonObject();
  EXPECT_EQ(copy.getInteger("c"), 3);
}

TEST(HandleLifetime, ResetGivesTheHandleAFreshDocumentAndLeavesCopiesTheOldOne) {
  JsonObject handle;
  ASSERT_TRUE(handle.parse("[1,2]"));
  JsonObject copy(handle);
  EXPECT_TRUE(handle.reset());
  EXPECT_EQ(handle.toText(), "{}");
  // Code that must change the shared document has to use parse, because reset parts this handle
  // from its copies.
  EXPECT_EQ(copy.toText(), "[1,2]");
  EXPECT_TRUE(handle.reset("{\"x\":5}"));
  EXPECT_EQ(handle.getInteger("x"), 5);
  EXPECT_EQ(handle.reset("[1,]"), -7);
  EXPECT_EQ(handle.toText(), "[]");  // the new value, emptied by the failed parse
}

TEST(HandleLifetime, ParseReportsTheParserCode) {
  JsonObject handle;
  // The result compares equal to 0 on success and yet tests true, so it must not be treated as a
  // plain integer: the failure codes test false.
  EXPECT_EQ(handle.parse("{\"a\":1}"), 0);
  EXPECT_EQ(handle.parse("{\"a\":1"), -5);
  EXPECT_FALSE(handle.parse("[1:2]"));
  EXPECT_EQ(handle.toText(), "[]");
}

TEST(HandleLifetime, DocumentLessHandleFindsNothingAndStoresNothing) {
  JsonObject none;
  EXPECT_EQ(none.getInteger("a"), 0);
  EXPECT_EQ(none.kindOf(), -1);
  EXPECT_EQ(none.toText(), "");
  EXPECT_FALSE(none.storeString("a", "x"));
  EXPECT_EQ(none.rootNode(), nullptr);
  // reset is what gives an empty handle a document; until then stores return false.
  EXPECT_TRUE(none.reset());
  EXPECT_TRUE(none.storeString("a", "x"));
  EXPECT_EQ(none.toText(), "{\"a\":\"x\"}");
}

TEST(HandleLifetime, InnerHandleKeepsItsValueAfterTheDocumentDropsIt) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":{\"b\":[1,2,3]},\"c\":true}"));
  JsonObject inner = doc.memberOf("a");
  doc.clear();
  EXPECT_EQ(inner.toText(), "{\"b\":[1,2,3]}");
  EXPECT_EQ(inner.parentOf().kindOf(), -1);  // detached when its parent went
  EXPECT_EQ(inner.keyOf(), "");
}

TEST(HandleLifetime, ParseThroughAnInnerHandleReplacesTheMemberInPlace) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":1,\"b\":2,\"c\":3}"));
  JsonObject b = doc.memberOf("b");
  EXPECT_TRUE(b.parse("[7,8]"));
  // The member keeps its key and its position between a and c, though its kind changed.
  EXPECT_EQ(doc.toText(), "{\"a\":1,\"b\":[7,8],\"c\":3}");
}

TEST(HandleLifetime, GatewayTableUseCase) {
  // One parse of a table of names to addresses, then lookups of single names.
  JsonObject table;
  ASSERT_EQ(table.parse("{\"输出日志\":1234567,\"发送群消息\":4294967295,\"名字\":\"x\"}"), 0);
  EXPECT_EQ(table.getInteger("输出日志"), 1234567);
  // The value is above the signed 32-bit range and must come back positive, so lookups need the
  // full 64-bit result.
  EXPECT_EQ(table.getInteger("发送群消息"), 4294967295);
  // A string and a missing name both read as 0, so a caller cannot tell either from a stored 0
  // without asking for the kind.
  EXPECT_EQ(table.getInteger("名字"), 0);
  EXPECT_EQ(table.getInteger("缺少"), 0);
  JsonObject copy(table);
  EXPECT_EQ(copy.getInteger("输出日志"), 1234567);
}

TEST(HandleLifetime, MarkdownParameterUseCase) {
  JsonObject params;
  ASSERT_TRUE(params.reset());
  // reset left an empty object; this first store converts it to an array and creates the object at
  // [0].
  EXPECT_TRUE(params.storeString("[0].key", "title"));
  EXPECT_TRUE(params.storeString("[0].value", "Weekly report"));
  EXPECT_TRUE(params.storeString("[1].key", "link"));
  EXPECT_TRUE(params.storeString("[1].value", "a/b"));
  // The slash is stored plain and escaped only in the written text.
  EXPECT_EQ(params.toText(),
            "[{\"key\":\"title\",\"value\":\"Weekly report\"},{\"key\":\"link\",\"value\":\"a\\/b\"}]");
  JsonObject chinese;
  ASSERT_TRUE(chinese.reset());
  EXPECT_TRUE(chinese.storeString("[0].key", "标题"));
  EXPECT_TRUE(chinese.storeString("[0].value", "周报"));
  EXPECT_EQ(chinese.toText(), "[{\"key\":\"标题\",\"value\":\"周报\"}]");
}

}  // namespace
}  // namespace corvalin::json
