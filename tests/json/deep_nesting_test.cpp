// Nesting depth is limited only by memory: parsing, writing, copying and releasing never recurse.
#include <gtest/gtest.h>

#include <string>

#include "json/json_object.h"

namespace corvalin::json {
namespace {

// Builds nested texts by repeating brackets and takes them through parse, write, clone, clear and
// merge. At these depths, code that spent one stack frame per level would be likely to overflow
// the stack.
constexpr size_t kDepth = 1000000;

TEST(DeepNesting, UnclosedArraysFailCleanly) {
  JsonObject doc;
  EXPECT_EQ(doc.parse(std::string(kDepth, '[')), -5);
  // The failed parse leaves an empty value of the kind the text opened with.
  EXPECT_EQ(doc.toText(), "[]");
}

TEST(DeepNesting, ClosedDocumentIsWrittenCopiedAndReleased) {
  const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
  JsonObject doc;
  ASSERT_TRUE(doc.parse(text));
  EXPECT_EQ(doc.toText(), text);
  JsonObject copy = doc.cloneAt();
  EXPECT_EQ(copy.countOf(), 1);
  doc.clear();
  EXPECT_EQ(copy.toText().size(), text.size());
}

TEST(DeepNesting, DeepObjectsMergeWithoutRecursion) {
  std::string fragment;
  for (size_t k = 0; k < 100000; ++k) fragment += "{\"a\":";
  fragment += "1";
  fragment += std::string(100000, '}');
  JsonObject doc;
  ASSERT_TRUE(doc.reset());
  EXPECT_TRUE(doc.mergeText("", fragment, false, true));
  // Every level now exists, so this merge descends the whole chain to replace the innermost 1.
  EXPECT_TRUE(doc.mergeText("", fragment));
  EXPECT_EQ(doc.toText().size(), fragment.size());
}

}  // namespace
}  // namespace corvalin::json
