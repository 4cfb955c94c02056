// Paths: segment syntax, escapes and the read-only walk.
#include <gtest/gtest.h>

#include <string>

#include "json/json_object.h"
#include "json/json_path.h"

namespace corvalin::json {
namespace {

TEST(PathSyntax, SegmentsFromText) {
  struct Row {
    const char16_t* path;
    const char16_t* segments;  // keys as they are, indexes in brackets, joined by "|"
  } rows[] = {
      {u"", u""},
      {u"...", u""},
      {u"a.b", u"a|b"},
      {u"a..b", u"a|b"},
      {u".a.b.", u"a|b"},
      {u"a[0].b", u"a|[0]|b"},
      {u"[1]", u"[1]"},
      {u"x\\.y", u"x.y"},
      {u"a\\[0\\]", u"a[0]"},
      {u"a\\\\b", u"a\\b"},
      {u"a\\qb", u"a\\qb"},
      {u"a[x]", u"a|[0]"},
      {u"a[ -3]", u"a|[-3]"},
      {u"a]b", u"b"},
      {u" a . b ", u" a | b "},
      {u"a[1]b]", u"a|[1]|[1]"},
  };
  for (const Row& row : rows) {
    std::u16string joined;
    for (const PathSegment& segment : parsePath(row.path)) {
      if (!joined.empty()) joined += u"|";
      if (segment.isIndex) {
        const std::string digits = std::to_string(segment.index);
        joined.push_back(u'[');
        joined.append(digits.begin(), digits.end());
        joined.push_back(u']');
      } else {
        joined += segment.key;
      }
    }
    EXPECT_EQ(joined, row.segments) << "path index " << (&row - rows);
  }
}

TEST(PathWalk, ResolvesKeysIndexesAndEscapedNames) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":{\"b\":[10,{\"c\":11}]},\"x.y\":12,\"a[0]\":13,\"l\":[1,2]}"));
  struct Row {
    const char* path;
    int32_t kind;
    int64_t value;
  } rows[] = {
      {"a.b[0]", 2, 10}, {"a..b[1].c", 2, 11}, {".a.b[1].c.", 2, 11}, {"x\\.y", 2, 12}, {"a\\[0\\]", 2, 13},
      {"[1]", 2, 12},    {"[0].b[0]", 2, 10},  {"l[-1]", -1, 0},      {"l[99]", -1, 0}, {"l[x]", 2, 1},
      {"l.a", -1, 0},    {"x\\.y[0]", -1, 0},  {"q]l[1]", 2, 2},      {"A", -1, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(doc.kindOf(row.path), row.kind) << row.path;
    EXPECT_EQ(doc.getInteger(row.path), row.value) << row.path;
  }
  EXPECT_EQ(resolvePath(doc.rootNode(), u""), doc.rootNode());
  EXPECT_EQ(resolvePath(doc.rootNode(), u".."), doc.rootNode());
  EXPECT_EQ(resolvePath(nullptr, u"a"), nullptr);
}

}  // namespace
}  // namespace corvalin::json
