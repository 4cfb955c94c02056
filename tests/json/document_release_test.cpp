// Dropping documents whose values are also held elsewhere: a document that is one tree held at its
// root ends whole, and everything that makes it more than that (a second handle, a value copied in
// from another document, a value taken out, a value made beside it) keeps the rest alive. The
// sanitizer builds check that nothing is read after it was freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

constexpr const char* kDocument = "{\"a\":{\"b\":[1,\"two\",{\"c\":3.5}]},\"d\":[true,null],\"e\":\"x\"}";

JsonObject parsed(const char* text) {
  JsonObject doc;
  EXPECT_TRUE(doc.parse(text));
  return doc;
}

TEST(DocumentRelease, ValuesHeldElsewhereOutliveTheirDocument) {
  struct Row {
    const char* what;
    JsonObject (*keep)(JsonObject& doc);  // what outlives the document
    const char* text;                     // and is then written as
  } rows[] = {
      {"an inner handle", [](JsonObject& doc) { return doc.memberOf("a"); }, "{\"b\":[1,\"two\",{\"c\":3.5}]}"},
      {"a deep inner handle", [](JsonObject& doc) { return doc.valueAt("a.b[2]"); }, "{\"c\":3.5}"},
      {"a copy of the handle", [](JsonObject& doc) { return JsonObject(doc); }, kDocument},
      {"a detached member",
       [](JsonObject& doc) {
         JsonObject d = doc.memberOf("d");
         d.detachFromParent();
         return d;
       },
       "[true,null]"},
      {"a value made beside it", [](JsonObject& doc) { return doc.createString("made"); }, "made"},
      {"a clone", [](JsonObject& doc) { return doc.cloneAt("a"); }, "{\"b\":[1,\"two\",{\"c\":3.5}]}"},
      {"a child handle",
       [](JsonObject& doc) {
         std::vector<JsonObject> children;
         doc.getChildren("d", children);
         return children.at(0);
       },
       "true"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    JsonObject kept;
    {
      JsonObject doc = parsed(kDocument);
      kept = row.keep(doc);
    }
    EXPECT_EQ(kept.toText(), row.text);
    EXPECT_EQ(kept.parentOf().kindOf(), -1);
  }
}

TEST(DocumentRelease, ValuesCopiedBetweenDocumentsSurviveEitherGoingFirst) {
  for (bool argumentFirst : {true, false}) {
    SCOPED_TRACE(argumentFirst ? "argument dropped first" : "target dropped first");
    JsonObject target = parsed("{\"keep\":1}");
    JsonObject argument = parsed(kDocument);
    ASSERT_TRUE(target.storeMember("copy", argument));
    ASSERT_TRUE(target.appendCopy("list", argument.memberOf("d")));
    ASSERT_TRUE(target.mergeText("", "{\"merged\":{\"m\":[7]}}", false, true));
    JsonObject inner = target.memberOf("copy");
    if (argumentFirst) {
      argument.clear();
      EXPECT_EQ(target.getReal("copy.a.b[2].c"), 3.5);
      target.clear();
    } else {
      target.clear();
      EXPECT_EQ(argument.getString("e"), "x");
      argument.clear();
    }
    EXPECT_EQ(inner.toText(), kDocument);
  }
}

TEST(DocumentRelease, DocumentsReplacedInPlaceAndRefilled) {
  JsonObject doc = parsed(kDocument);
  JsonObject member = doc.memberOf("a");
  ASSERT_TRUE(doc.parse("[1,2,3]"));  // fills the root in place; the old member survives
  EXPECT_EQ(member.getInteger("b[0]"), 1);
  ASSERT_TRUE(member.parse("{\"z\":[]}"));
  EXPECT_EQ(member.toText(), "{\"z\":[]}");
  ASSERT_TRUE(doc.reset(kDocument));
  doc.clear();
  EXPECT_EQ(member.toText(), "{\"z\":[]}");
}

}  // namespace
}  // namespace corvalin::json
