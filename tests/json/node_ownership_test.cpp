// The records under the handles: member tables, element lists, reference counts and release.
#include <gtest/gtest.h>

#include <string>

#include "json/json_node.h"

namespace corvalin::json {
namespace {

std::u16string keyNumber(int k) {
  std::u16string key(u"k");
  key.push_back(static_cast<char16_t>(u'a' + k));
  return key;
}

TEST(MemberTable, GrowsAtItsThresholdAndKeepsOrderAndLookups) {
  JsonNode* object = newObjectNode(nullptr);
  ASSERT_NE(object, nullptr);
  const int expectedBuckets[] = {11, 11, 11, 11, 11, 11, 11, 11, 23, 23, 23, 23, 23, 23, 23, 23, 23, 47, 47, 47};
  for (int k = 0; k < 20; ++k) {
    ASSERT_TRUE(putMember(object, keyNumber(k), newIntegerNode(heapOf(object), k)));
    EXPECT_EQ(object->value.table->bucketCount, expectedBuckets[k]) << "after key " << k + 1;
  }
  EXPECT_EQ(object->value.table->threshold, 35);
  EXPECT_EQ(object->value.table->memberCount, 20);
  for (int k = 0; k < 20; ++k) {
    JsonNode* member = findMember(object->value.table, keyNumber(k));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->value.integer, k);
    EXPECT_EQ(memberAt(object->value.table, k), member);
  }
  release(object);
}

TEST(MemberTable, KeysAreExactAndTheEmptyKeyIsValid) {
  JsonNode* object = newObjectNode(nullptr);
  ASSERT_TRUE(putMember(object, u"Key", newIntegerNode(heapOf(object), 1)));
  ASSERT_TRUE(putMember(object, u"key", newIntegerNode(heapOf(object), 2)));
  ASSERT_TRUE(putMember(object, u"", newIntegerNode(heapOf(object), 3)));
  EXPECT_EQ(findMember(object->value.table, u"Key")->value.integer, 1);
  EXPECT_EQ(findMember(object->value.table, u"key")->value.integer, 2);
  EXPECT_EQ(findMember(object->value.table, u"")->value.integer, 3);
  EXPECT_EQ(findMember(object->value.table, u"KEY"), nullptr);
  EXPECT_EQ(keyHash(u""), 0u);
  EXPECT_EQ(keyHash(u"a"), 97u);                // bytes 97, 0
  EXPECT_EQ(keyHash(u"\u0100"), 31u);           // bytes 0, 1
  EXPECT_EQ(keyHash(u"ab"), 97u + 98u * 961u);  // bytes 97, 0, 98, 0
  release(object);
}

TEST(MemberTable, ReplacingAMemberKeepsItsPlaceAndReleasesTheOldValue) {
  JsonNode* object = newObjectNode(nullptr);
  ASSERT_TRUE(putMember(object, u"a", newIntegerNode(heapOf(object), 1)));
  JsonNode* old = newIntegerNode(heapOf(object), 2);
  ASSERT_TRUE(putMember(object, u"b", old));
  ASSERT_TRUE(putMember(object, u"c", newIntegerNode(heapOf(object), 3)));
  addRef(old);  // someone else still holds the old value
  ASSERT_TRUE(putMember(object, u"b", newStringNode(heapOf(object), u"new")));
  EXPECT_EQ(object->value.table->memberCount, 3);
  EXPECT_EQ(viewOf(keyTextOf(memberAt(object->value.table, 1))), u"b");
  EXPECT_EQ(memberAt(object->value.table, 1)->kind, JsonKind::String);
  EXPECT_EQ(old->refCount.load(), 1);
  EXPECT_EQ(old->parent, nullptr);
  EXPECT_EQ(keyTextOf(old), nullptr);
  EXPECT_EQ(old->value.integer, 2);
  release(old);
  release(object);
}

TEST(NodeOwnership, ReleasingAChildItsContainerStillHoldsTakesItOutFirst) {
  JsonNode* array = newArrayNode(nullptr);
  JsonNode* child = newIntegerNode(heapOf(array), 5);
  ASSERT_TRUE(appendElement(array, child));
  ASSERT_TRUE(appendElement(array, newIntegerNode(heapOf(array), 6)));
  EXPECT_EQ(release(child), 0);
  EXPECT_EQ(array->value.list->count, 1);
  EXPECT_EQ(array->value.list->at(0)->value.integer, 6);

  JsonNode* object = newObjectNode(nullptr);
  JsonNode* member = newNullNode(heapOf(object));
  ASSERT_TRUE(putMember(object, u"m", member));
  release(member);
  EXPECT_EQ(object->value.table->memberCount, 0);
  EXPECT_EQ(findMember(object->value.table, u"m"), nullptr);
  release(object);
  release(array);
}

TEST(NodeOwnership, AChildReferencedElsewhereSurvivesItsParentDetached) {
  JsonNode* object = newObjectNode(nullptr);
  JsonNode* inner = newArrayNode(heapOf(object));
  ASSERT_TRUE(putMember(object, u"inner", inner));
  ASSERT_TRUE(appendElement(inner, newStringNode(heapOf(inner), u"kept")));
  addRef(inner);
  release(object);  // the heap stays alive for the survivor
  EXPECT_EQ(inner->parent, nullptr);
  EXPECT_EQ(keyTextOf(inner), nullptr);
  EXPECT_EQ(viewOf(inner->value.list->at(0)->value.string), u"kept");
  release(inner);
}

TEST(NodeOwnership, ContainerConversionsDropTheOldValue) {
  JsonNode* object = newObjectNode(nullptr);
  ASSERT_TRUE(putMember(object, u"a", newNullNode(heapOf(object))));
  ASSERT_TRUE(appendElement(object, newIntegerNode(heapOf(object), 1)));
  EXPECT_EQ(object->kind, JsonKind::Array);
  EXPECT_EQ(object->value.list->count, 1);
  ASSERT_TRUE(putMember(object, u"b", newIntegerNode(heapOf(object), 2)));
  EXPECT_EQ(object->kind, JsonKind::Object);
  EXPECT_EQ(object->value.table->memberCount, 1);
  JsonNode* member = findMember(object->value.table, u"b");
  ASSERT_TRUE(setString(member, u"s"));
  EXPECT_EQ(findMember(object->value.table, u"b"), member);
  EXPECT_EQ(viewOf(keyTextOf(member)), u"b");
  release(object);
}

TEST(NodeList, IndexRulesAndGrowth) {
  JsonNode* array = newArrayNode(nullptr);
  NodeList& list = *array->value.list;
  for (int k = 0; k < 9; ++k) ASSERT_TRUE(appendElement(array, newIntegerNode(heapOf(array), k)));
  EXPECT_EQ(list.capacity, 17);
  EXPECT_EQ(list.at(-1), nullptr);
  EXPECT_EQ(list.at(9), nullptr);
  JsonNode* extra = newNullNode(heapOf(array));
  EXPECT_EQ(listInsert(heapOf(array), list, 10, extra), -1);
  EXPECT_EQ(listInsert(heapOf(array), list, 9, extra), 9);
  EXPECT_FALSE(listRemoveAt(list, 10));
  JsonNode* first = list.at(0);
  EXPECT_TRUE(listRemoveAt(list, 0));
  release(first);
  EXPECT_EQ(list.at(0)->value.integer, 1);
  EXPECT_EQ(list.items[list.count], nullptr);
  EXPECT_TRUE(listRemove(list, extra));
  EXPECT_FALSE(listRemove(list, extra));
  release(extra);
  release(array);
}

}  // namespace
}  // namespace corvalin::json
