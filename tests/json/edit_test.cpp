// Building and editing: stores at paths, copies of other documents, removal, sorting, merging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

// Runs edits on small documents and compares the whole written text, so member order, null padding
// and number form are checked along with the values. A store walks its path from the handle's
// value, creating or converting what it meets, and then places a new value or a deep copy there.
// Handles got earlier stay usable through such edits: they follow values still in the document and
// keep those that have left it.
JsonObject parsed(const char* text) {
  JsonObject doc;
  EXPECT_TRUE(doc.parse(text)) << text;
  return doc;
}

// A segment that does not fit the value it meets converts it and drops the old content: a[1] on an
// object with two members gives [null,5], not a list of those members. Indexes past the end are
// padded with null, so [2] on {} gives [null,null,5]. The empty path names the root itself, which
// is why {} becomes 5.
TEST(StoreAtPath, CreatesAndConvertsWhatStandsInTheWay) {
  struct Row {
    const char* before;
    const char* path;
    const char* after;
  } rows[] = {
      {"{}", "a", "{\"a\":5}"},
      {"{}", "[2]", "[null,null,5]"},
      {"{\"a\":\"s\"}", "a.b", "{\"a\":{\"b\":5}}"},
      {"{\"a\":{\"x\":1,\"y\":2}}", "a[1]", "{\"a\":[null,5]}"},
      {"{\"a\":1,\"b\":2,\"c\":3}", "b", "{\"a\":1,\"b\":5,\"c\":3}"},
      {"[1,2,3]", "[1]", "[1,5,3]"},
      {"{\"a\":[]}", "a[0].b.c", "{\"a\":[{\"b\":{\"c\":5}}]}"},
      {"{}", "", "5"},
  };
  for (const Row& row : rows) {
    JsonObject doc = parsed(row.before);
    EXPECT_TRUE(doc.storeInteger(row.path, 5)) << row.path;
    EXPECT_EQ(doc.toText(), row.after) << row.before << " " << row.path;
  }
  JsonObject doc = parsed("[1]");
  // A negative index is refused, not counted from the end.
  EXPECT_FALSE(doc.storeNull("[-1]"));
  EXPECT_FALSE(JsonObject().storeNull("a"));
}

TEST(StoreAtPath, ScalarSettersGiveKindsAndTexts) {
  JsonObject doc;
  ASSERT_TRUE(doc.reset());
  EXPECT_TRUE(doc.storeString("s", "文字"));
  EXPECT_TRUE(doc.storeStringW(u"w", u"\u4E2D"));
  EXPECT_TRUE(doc.storeNull("n"));
  EXPECT_TRUE(doc.storeBoolean("b", true));
  EXPECT_TRUE(doc.storeBooleanW(u"f", false));
  EXPECT_TRUE(doc.storeReal("r", 1.5));
  EXPECT_TRUE(doc.storeRealW(u"e", 1e20));
  EXPECT_TRUE(doc.storeInteger("i", -42));
  EXPECT_TRUE(doc.storeIntegerW(u"j", 7));
  // Members appear in the order they were first stored, and the exponent is written with three
  // digits, so 1e20 becomes 1e+020.
  EXPECT_EQ(doc.toText(),
            "{\"s\":\"文字\",\"w\":\"中\",\"n\":null,\"b\":true,\"f\":false,\"r\":1.5,\"e\":1e+020,"
            "\"i\":-42,\"j\":7}");
}

TEST(StoreCopies, MembersAndElementsAreDeepCopies) {
  JsonObject doc = parsed("{\"list\":[1,2,3]}");
  JsonObject value = parsed("{\"v\":[007,1.50]}");
  EXPECT_TRUE(doc.storeMember("obj", value));
  EXPECT_TRUE(value.storeInteger("v[0]", 9));  // the argument's document is not shared
  // Copying keeps a number's value but not its spelling: 007 becomes 7 and 1.50 becomes 1.5. The 9
  // stored in the argument afterwards does not show here.
  EXPECT_EQ(doc.toText("obj"), "{\"v\":[7,1.5]}");
  EXPECT_TRUE(doc.storeMemberW(u"list", value));  // replaces in place
  EXPECT_EQ(doc.toText(), "{\"list\":{\"v\":[9,1.5]},\"obj\":{\"v\":[7,1.5]}}");

  JsonObject arr = parsed("[1,2,3]");
  JsonObject x = arr.createString("x");
  EXPECT_TRUE(arr.appendCopy(x));
  EXPECT_TRUE(arr.insertCopy(0, x));
  EXPECT_TRUE(arr.insertCopy(5, x));  // at the count: appends
  // The array now holds six elements, so 7 would leave a gap. insertCopy refuses that, where
  // storeElement would pad with null.
  EXPECT_FALSE(arr.insertCopy(7, x));
  EXPECT_FALSE(arr.insertCopy(-1, x));
  EXPECT_EQ(arr.toText(), "[\"x\",1,2,3,\"x\",\"x\"]");
  EXPECT_FALSE(arr.appendCopy(JsonObject()));
  JsonObject scalar = parsed("{\"a\":\"s\"}");
  // The target at the path is a string, so it is converted to an empty array first and its text is
  // lost.
  EXPECT_TRUE(scalar.appendCopyW(u"a", x));
  EXPECT_EQ(scalar.toText(), "{\"a\":[\"x\"]}");
}

TEST(StoreCopies, StoreElementReplacesOrPads) {
  JsonObject doc = parsed("[1,2,3]");
  JsonObject middle = doc.childAt(1);
  JsonObject value = doc.createInteger(9);
  EXPECT_TRUE(doc.storeElement(1, value));
  EXPECT_EQ(doc.toText(), "[1,9,3]");
  EXPECT_EQ(middle.toText(), "2");  // the old element lives on as a document of its own
  EXPECT_EQ(middle.parentOf().kindOf(), -1);
  // With three elements, storing at index 5 fills 3 and 4 with null and makes the count 6.
  EXPECT_TRUE(doc.storeElement(5, value));
  EXPECT_EQ(doc.toText(), "[1,9,3,null,null,9]");
  EXPECT_FALSE(doc.storeElement(-1, value));
  EXPECT_FALSE(doc.storeElementW(0, JsonObject()));
  // Neither refused store padded or removed anything.
  EXPECT_EQ(doc.countOf(), 6);
}

TEST(Removal, DeleteMembersAndElements) {
  JsonObject doc = parsed("{\"a\":1,\"b\":[1,2,3]}");
  EXPECT_TRUE(doc.deleteMember("a"));
  EXPECT_FALSE(doc.deleteMember("a"));
  EXPECT_TRUE(doc.deleteElement("b", 0));
  // Removing the first element shifted the others down, so [2,3] has only indexes 0 and 1.
  EXPECT_FALSE(doc.deleteElement("b", 2));
  EXPECT_FALSE(doc.deleteElement("b", -1));
  EXPECT_FALSE(doc.deleteElementW(0));  // the root is not an Array
  EXPECT_EQ(doc.toText(), "{\"b\":[2,3]}");
  EXPECT_FALSE(doc.deleteMember("x.y", "b"));  // the path is created on the way
  // A false result does not mean an unchanged document: the walk left x and a null y behind.
  EXPECT_EQ(doc.toText(), "{\"b\":[2,3],\"x\":{\"y\":null}}");
  EXPECT_TRUE(doc.deleteMemberW(u"x", u"y"));
  EXPECT_EQ(doc.countOf("x"), 0);
}

TEST(Removal, DetachFromParentKeepsTheValueForTheHandle) {
  JsonObject doc = parsed("{\"a\":{\"k\":1},\"b\":2}");
  JsonObject a = doc.memberOf("a");
  a.detachFromParent();
  EXPECT_EQ(doc.countOf(), 1);
  EXPECT_EQ(a.toText(), "{\"k\":1}");
  // The key belongs to the membership, not to the value, so it goes when the value leaves its
  // parent.
  EXPECT_EQ(a.keyOf(), "");
  EXPECT_EQ(a.parentOf().kindOf(), -1);
  a.detachFromParent();  // nothing to leave
  // The root has no parent, so this call changes nothing.
  doc.detachFromParent();
  EXPECT_EQ(doc.countOf(), 1);
}

TEST(Handles, ValueAtSharesAndCloneAtCopies) {
  JsonObject doc = parsed("{\"a\":007,\"b\":{\"c\":1}}");
  JsonObject shared = doc.valueAt("b");
  EXPECT_TRUE(shared.storeInteger("c", 2));
  EXPECT_EQ(doc.getInteger("b.c"), 2);
  JsonObject clone = doc.cloneAt("a");
  // The clone is written from the number's value, while the parsed original still has its source
  // spelling 007.
  EXPECT_EQ(clone.getTextForm(), "7");
  EXPECT_EQ(doc.getTextForm("a"), "007");
  // valueAt creates the path it is asked for, unlike the plain getters: new becomes an object
  // (kind 6) holding a null path (kind 0). Use memberOf or kindOf to look without changing the
  // document.
  JsonObject created = doc.valueAtW(u"new.path");
  EXPECT_EQ(created.kindOf(), 0);
  EXPECT_EQ(doc.kindOf("new"), 6);
  EXPECT_EQ(JsonObject().valueAt("a").kindOf(), -1);
  // The count is 3 because valueAtW added new beside a and b.
  EXPECT_EQ(doc.cloneAtW().countOf(), 3);
}

TEST(Handles, CreateMakesDetachedValues) {
  JsonObject doc = parsed("{\"a\":1}");
  EXPECT_EQ(doc.createObject().toText(), "{}");
  EXPECT_EQ(doc.createArray().toText(), "[]");
  EXPECT_EQ(doc.createNull().toText(), "null");
  EXPECT_EQ(doc.createBoolean(true).toText(), "true");
  EXPECT_EQ(doc.createStringW(u"\u4E2D").toText(), "中");
  EXPECT_EQ(doc.createReal(1e20).toText(), "1e+020");
  EXPECT_EQ(doc.createInteger(-3).toText(), "-3");
  // A handle without a document can still make values.
  EXPECT_EQ(JsonObject().createString("x").getString(), "x");
  // None of the values made above was attached to doc; a store or append is needed for that.
  EXPECT_EQ(doc.toText(), "{\"a\":1}");
}

TEST(SortMembers, OrdersKeysWithTheWordSort) {
  JsonObject doc = parsed("{\"beta\":1,\"alpha\":2,\"gamma\":3}");
  EXPECT_TRUE(doc.sortMembers());
  EXPECT_EQ(doc.toText(), "{\"alpha\":2,\"beta\":1,\"gamma\":3}");
  EXPECT_TRUE(doc.sortMembers(true));
  EXPECT_EQ(doc.toText(), "{\"gamma\":3,\"beta\":1,\"alpha\":2}");
  EXPECT_EQ(doc.getInteger("alpha"), 2);
  EXPECT_EQ(doc.childAt(0).keyOf(), "gamma");
  // Only objects can be sorted here; a number and a missing path both give false.
  EXPECT_FALSE(doc.sortMembers("alpha"));
  EXPECT_FALSE(doc.sortMembers("missing"));
  EXPECT_EQ(doc.kindOf("missing"), -1);  // sorting creates nothing

  JsonObject mixed = parsed("{\"b\":1,\"B\":1,\"a\":1,\"A\":1,\"10\":1,\"9\":1,\"_x\":1,\"Zed\":1,\"zed\":1}");
  EXPECT_TRUE(mixed.sortMembersW());
  std::vector<std::string> keys;
  mixed.getKeys(keys);
  // The underscore comes before digits and digits before letters. Digits compare character by
  // character, so 10 precedes 9, and letters compare without case first, with lower case ahead
  // when the words are otherwise equal.
  EXPECT_EQ(keys, (std::vector<std::string>{"_x", "10", "9", "a", "A", "b", "B", "zed", "Zed"}));
}

// Objects are merged level by level, and a member the target lacks is taken only with addMissing:
// merging {"a":{"q":2}} into {"a":{"p":1}} stores nothing without it. In these rows the result is
// false exactly where the text stays as it was. A member merged into an existing object is
// rewritten from its value, so 007 becomes 7, while a fragment that replaces a number whole keeps
// 007.
TEST(MergeText, MergesFragmentsIntoObjects) {
  struct Row {
    const char* before;
    const char* path;
    const char* fragment;
    bool addMissing;
    bool result;
    const char* after;
  } rows[] = {
      {"{\"a\":1,\"b\":2}", "", "{\"x\":9,\"a\":5}", false, true, "{\"a\":5,\"b\":2}"},
      {"{\"a\":1,\"b\":2}", "", "{\"x\":9,\"a\":5}", true, true, "{\"a\":5,\"b\":2,\"x\":9}"},
      {"{\"a\":1,\"b\":2}", "a", "[1,2]", false, true, "{\"a\":[1,2],\"b\":2}"},
      {"{\"a\":1,\"b\":2}", "", "[1,2]", false, false, "{\"a\":1,\"b\":2}"},
      {"{\"a\":1}", "", "no brackets", false, false, "{\"a\":1}"},
      {"{\"a\":{\"p\":1}}", "", "{\"a\":{}}", false, false, "{\"a\":{\"p\":1}}"},
      {"{\"a\":{\"p\":1}}", "", "{\"a\":{\"q\":2}}", false, false, "{\"a\":{\"p\":1}}"},
      {"{\"a\":{\"p\":1}}", "", "{\"a\":{\"q\":2}}", true, true, "{\"a\":{\"p\":1,\"q\":2}}"},
      {"{\"a\":{\"p\":1}}", "", "{\"a\":{\"p\":007}}", false, true, "{\"a\":{\"p\":7}}"},
      {"{\"a\":1}", "a", "{\"n\":007}", false, true, "{\"a\":{\"n\":007}}"},
      {"{\"a\":1}", "", "{\"a\":2,}", false, true, "{\"a\":}"},
      {"{\"a\":1}", "", "{\"a\":1", false, false, "{\"a\":1}"},
      {"{\"a\":1}", "", "\"s\"", false, false, "{\"a\":1}"},
      {"{}", "x.y", "{\"k\":1}", false, true, "{\"x\":{\"y\":{\"k\":1}}}"},
  };
  for (const Row& row : rows) {
    JsonObject doc = parsed(row.before);
    EXPECT_EQ(doc.mergeText(row.path, row.fragment, false, row.addMissing), row.result) << row.fragment;
    EXPECT_EQ(doc.toText(), row.after) << row.before << " <- " << row.fragment;
  }
  JsonObject doc = parsed("{\"a\":1}");
  // The fragment spells the key as an escape and the lookup uses the character itself, so this
  // also checks that keys are unescaped. The key is new, so addMissing must be true.
  EXPECT_TRUE(doc.mergeTextW(u"", u"{\"\\u4E2D\":1}", true, true));
  EXPECT_EQ(doc.getIntegerW(u"\u4E2D"), 1);
}

TEST(MergeMembersAndAppendAll, CopyEveryMemberOrElement) {
  JsonObject doc = parsed("{\"a\":1,\"b\":{\"p\":1}}");
  EXPECT_TRUE(doc.mergeMembers(parsed("{\"b\":{\"q\":2},\"c\":3}")));
  // mergeMembers replaces b as a whole, so p is gone; mergeText would have merged the two objects.
  EXPECT_EQ(doc.toText(), "{\"a\":1,\"b\":{\"q\":2},\"c\":3}");
  EXPECT_TRUE(doc.mergeMembers(parsed("{}")));
  EXPECT_FALSE(doc.mergeMembers("a", parsed("[1]")));
  EXPECT_EQ(doc.kindOf("a"), 2);  // a failing argument converts nothing
  EXPECT_TRUE(doc.mergeMembers("a", parsed("{\"z\":0}")));
  EXPECT_EQ(doc.toText("a"), "{\"z\":0}");
  EXPECT_TRUE(doc.mergeMembers(doc));  // merging a document into itself
  EXPECT_EQ(doc.countOf(), 3);

  JsonObject arr = parsed("[1]");
  EXPECT_TRUE(arr.appendAll(parsed("[2,[3]]")));
  // The source is also the target, so the elements to copy must be fixed before the first append,
  // or the loop would chase its own growth. Three elements become six.
  EXPECT_TRUE(arr.appendAll(arr));
  EXPECT_EQ(arr.toText(), "[1,2,[3],1,2,[3]]");
  EXPECT_FALSE(arr.appendAll(parsed("{}")));
  EXPECT_FALSE(arr.appendAll(JsonObject()));
  // Even with nothing to append, the target is converted: the number 1 at [0] becomes an empty
  // array.
  EXPECT_TRUE(arr.appendAll("[0]", parsed("[]")));
  EXPECT_EQ(arr.toText("[0]"), "[]");
}

TEST(MergeMembersAndAppendAll, TheArgumentIsReadAsItWasWhenTheCallBegan) {
  // The walk to the target may convert the argument's own root ([] becomes {"a":null} on the way
  // to a); what is stored is the argument as it was.
  JsonObject arr = parsed("[]");
  EXPECT_TRUE(arr.appendAll("a", arr));
  EXPECT_EQ(arr.toText(), "{\"a\":[]}");
  JsonObject obj = parsed("{\"k\":1}");
  // The walk to [0] turns the root object into an array, yet the member k must still be there to
  // copy.
  EXPECT_TRUE(obj.mergeMembers("[0]", obj));
  EXPECT_EQ(obj.toText(), "[{\"k\":1}]");
}

}  // namespace
}  // namespace corvalin::json
