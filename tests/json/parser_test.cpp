// The lenient parser: what each kind of input becomes, and the result codes of malformed input.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "json/json_node.h"
#include "json/json_object.h"

namespace corvalin::json {
namespace {

struct ParseCase {
  const char* input;
  int32_t code;
  const char* written;  // compact, escaped, quotes kept
};

std::string writtenAfterParse(const char* input, int32_t* code, bool decodeUnicode = false) {
  JsonObject doc;
  *code = doc.parse(input, decodeUnicode).code;
  return doc.toText({}, false, true, false);
}

class ParsesTo : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsesTo, CodeAndDocument) {
  int32_t code = 99;
  const std::string written = writtenAfterParse(GetParam().input, &code);
  EXPECT_EQ(code, GetParam().code);
  EXPECT_EQ(written, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Leniency, ParsesTo,
    testing::Values(ParseCase{"", 0, "{}"}, ParseCase{"{ \"a\" : 1 , 'b' : \"x\" }", 0, "{\"a\":1,\"b\":\"x\"}"},
                    ParseCase{"{a: 1}", 0, "{\"a\":1}"}, ParseCase{"{\" a \": 1}", 0, "{\"a\":1}"},
                    ParseCase{"{\"\":1}", 0, "{\"\":1}"}, ParseCase{"{\"\":[]}", 0, "{\"\":[]}"},
                    ParseCase{"{\"a\":1,\"b\":2,\"a\":3}", 0, "{\"a\":3,\"b\":2}"},
                    // The same key in a nested Object, before, between and after the repeats.
                    ParseCase{"{\"a\":1,\"x\":{\"a\":2},\"a\":3}", 0, "{\"a\":3,\"x\":{\"a\":2}}"},
                    ParseCase{"{\"x\":{\"a\":1},\"a\":2,\"a\":3}", 0, "{\"x\":{\"a\":1},\"a\":3}"},
                    ParseCase{"{\"a\":{\"a\":1,\"a\":2},\"a\":[{\"a\":3}]}", 0, "{\"a\":[{\"a\":3}]}"},
                    ParseCase{"[1,,2]", 0, "[1,2]"}, ParseCase{"[,1]", 0, "[1]"}, ParseCase{"[]", 0, "[]"},
                    ParseCase{"[ ]", 0, "[]"}, ParseCase{"{\"a\":1,}", 0, "{\"a\":1,\"\":}"},
                    ParseCase{"{\"a\":1]", 0, "[1]"}, ParseCase{"{\"a\":1} xyz", 0, "{\"a\":1}"},
                    ParseCase{"{\"a\":1}{\"b\":2}", 0, "{\"a\":1,\"b\":2}"},
                    ParseCase{"[1.5e3,007,+5,-0,.5,1-2]", 0, "[1.5e3,007,+5,-0,.5,1-2]"},
                    ParseCase{"[True,hello,0x10,NaN, a b ]", 0, "[True,hello,0x10,NaN,a b]"},
                    ParseCase{"[\"a,b\",'c\"d',\"e\\\"f\"]", 0, "[\"a,b\",\"c\\\"d\",\"e\\\"f\"]"},
                    // Strings holding the characters of the rules outside them, past a block of 64.
                    ParseCase{"{\"k,[:]\":\"a,b:c[d]e{f}g,h:i[j]k{l}m,n:o[p]q{r}s,t:u[v]w{x}y,z:A[B]C{D}E,F:G[H]I{J}K,"
                              "L:M\",\"n\":'}{:,'}",
                              0,
                              "{\"k,[:]\":\"a,b:c[d]e{f}g,h:i[j]k{l}m,n:o[p]q{r}s,t:u[v]w{x}y,z:A[B]C{D}E,F:G[H]I{J}K,"
                              "L:M\",\"n\":\"}{:,\"}"},
                    ParseCase{"{\"k\":{\"x\":[{}, []]},\"m\":null}", 0, "{\"k\":{\"x\":[{},[]]},\"m\":null}"},
                    ParseCase{"[1]]", 0, "[1]"}, ParseCase{"{1}", 0, "{}"}, ParseCase{"{:1}", 0, "{\"\":1}"},
                    // Blanks at one end of a token, at the other, at both, and inside it.
                    ParseCase{"[ 1,2 ,\t3\n,\r4, a b,c d\t]", 0, "[1,2,3,4,a b,c d]"},
                    ParseCase{"{ a:1,b :2,\nc\t:\r3 }", 0, "{\"a\":1,\"b\":2,\"c\":3}"}));

INSTANTIATE_TEST_SUITE_P(
    BareDocuments, ParsesTo,
    testing::Values(ParseCase{"\"abc\"", 0, "\"abc\""}, ParseCase{"\"a,b:[c]{d}\" tail", 0, "\"a,b:[c]{d}\""},
                    ParseCase{"'a\\\"b' tail", 0, "\"a\\\\\\\"b\""}, ParseCase{"  123  ", 0, "123"},
                    ParseCase{"1.5e3", 0, "1500"}, ParseCase{"007", 0, "7"}, ParseCase{"true", 0, "true"},
                    ParseCase{"null", 0, "null"}, ParseCase{"True", 0, "True"}, ParseCase{"\"abc", 0, "\"abc"}));

INSTANTIATE_TEST_SUITE_P(Failures, ParsesTo,
                         testing::Values(ParseCase{"[1,]", -7, "[]"}, ParseCase{"[1, ]", -7, "[]"},
                                         ParseCase{"[1:2]", -4, "[]"}, ParseCase{"[1,2:3]", -8, "[]"},
                                         ParseCase{"{\"\":{}}", -4, "{}"}, ParseCase{"{\"a\":1", -5, "{}"},
                                         ParseCase{"[[[", -5, "[]"}, ParseCase{"{\"a\":[1]:2}", -4, "{}"},
                                         ParseCase{"1,2", -5, "{}"}));

// A colon right after a key's closing quote is read with the key; after a blank, by the scan's next
// stop. Each document, written both ways at its "%", gives the same result either way.
TEST(Parser, AColonRightAfterAQuoteMeansWhatItMeansAfterABlank) {
  const auto withColons = [](std::string text, const char* colon) {
    for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, colon);
    return text;
  };
  for (const char* document :
       {"{\"a\"%1}", "{'a'%\"b\",\"c\"%'d'}", "[\"a\"%1]", "{\"a\"%\"b\"%1}", "{\"a\"%:1}", "{\"a\"%}", "{\"a\"%",
        "\"a\"%1", "{\"a\\\":\"%1}", "{\"a\\\\\"%1}", "{\"a\"%{\"b\"%[1,{\"c\"%2}]},\"d\"%[]}"}) {
    SCOPED_TRACE(document);
    int32_t codeAtOnce = 99;
    int32_t codeAfterBlank = 99;
    EXPECT_EQ(writtenAfterParse(withColons(document, ":").c_str(), &codeAtOnce),
              writtenAfterParse(withColons(document, " :").c_str(), &codeAfterBlank));
    EXPECT_EQ(codeAtOnce, codeAfterBlank);
  }
}

TEST(Parser, NumbersKeepTheirTokenInsideContainers) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("{\"a\":1.50,\"b\":007,\"c\":9007199254740993,\"d\":1e2}"));
  EXPECT_EQ(doc.getTextForm("a"), "1.50");
  EXPECT_DOUBLE_EQ(doc.getReal("a"), 1.5);
  EXPECT_EQ(doc.getTextForm("b"), "007");
  EXPECT_EQ(doc.getInteger("b"), 7);
  EXPECT_EQ(doc.getTextForm("c"), "9007199254740993");
  EXPECT_EQ(doc.getInteger("c"), 9007199254740992);  // the accumulator steps through doubles
  EXPECT_EQ(doc.kindOf("d"), 1);
  EXPECT_DOUBLE_EQ(doc.getReal("d"), 100.0);
}

// Arrays of every size class the parser lays out: within one page, over several pages, and past
// the longest run. Each element is an Array holding its index, so that reading it back checks
// where the parent put it and that it knows its parent; editing in the middle and releasing
// follow (the sanitizer builds check every address).
TEST(Parser, ArraysOfEveryLengthKeepTheirElements) {
  for (const int length : {1, 169, 170, 1000, 65535, 65536, 70000}) {
    SCOPED_TRACE(length);
    std::string text = "[";
    for (int k = 0; k < length; ++k) text += (k ? ",[" : "[") + std::to_string(k) + "]";
    text += "]";
    JsonObject doc;
    ASSERT_TRUE(doc.parse(text));
    ASSERT_EQ(doc.countOf(), length);
    for (const int k : {0, length / 2, length - 1, 168, 169, 338}) {
      if (k >= length) continue;
      const std::string path = "[" + std::to_string(k) + "]";
      EXPECT_EQ(doc.getInteger(path + "[0]"), k);
      EXPECT_EQ(doc.parentOf(path).countOf(), length);
      EXPECT_EQ(doc.childAt(path, 0).parentOf().getInteger("[0]"), k);
    }
    JsonObject middle = doc.childAt({}, length / 2);
    ASSERT_TRUE(doc.deleteElement({}, length / 2));
    EXPECT_EQ(doc.countOf(), length - 1);
    EXPECT_EQ(middle.getInteger("[0]"), length / 2);
    if (length / 2 + 1 < length) {
      EXPECT_EQ(doc.getInteger("[" + std::to_string(length / 2) + "][0]"), length / 2 + 1);
    }
    EXPECT_EQ(doc.toText().size(), text.size() - (std::to_string(length / 2).size() + 2) - (length > 1 ? 1 : 0));
  }
}

// Walks every node below `container`: each holds one reference, knows the container it lies in,
// is member-shaped exactly when that container is an Object, and a member has its key.
void expectPlacedBelow(const JsonNode* container, int& nodes) {
  const int32_t count = childCount(container);
  for (int32_t k = 0; k < count; ++k) {
    const JsonNode* child = childAtIndex(container, k);
    ASSERT_NE(child, nullptr);
    ++nodes;
    EXPECT_EQ(child->refCount.load(), 1);
    EXPECT_EQ(child->parent, container);
    EXPECT_EQ(child->isMemberShaped(), container->kind == JsonKind::Object);
    if (container->kind == JsonKind::Object) {
      EXPECT_FALSE(keyOf(child).empty());
    }
    if (child->kind == JsonKind::Array || child->kind == JsonKind::Object) expectPlacedBelow(child, nodes);
  }
}

// Every shape the parser lays nodes out in, nested in each other: Objects of a few members and of
// more than a run holds, Arrays within a page and over several pages, empty containers, and every
// kind of scalar; each node must come out as its own, with its parent, its shape and its key.
TEST(Parser, PlacedNodesKnowTheirParentShapeAndKey) {
  std::string text = R"({"a":1,"b":[true,null,"s",2.5,{"k":[]}],"c":{},"d":[],"big":{)";
  for (int k = 0; k < 12; ++k) text += (k ? ",\"m" : "\"m") + std::to_string(k) + "\":[" + std::to_string(k) + ",{}]";
  text += R"(},"long":[)";
  for (int k = 0; k < 400; ++k) text += (k ? ",[" : "[") + std::to_string(k) + R"(,{"x":-1e3}])";
  text += "]}";
  JsonObject doc;
  ASSERT_TRUE(doc.parse(text));
  int nodes = 0;
  expectPlacedBelow(doc.rootNode(), nodes);
  EXPECT_EQ(nodes, 6 + 5 + 1 + 12 * 3 + 400 * 4);
  EXPECT_EQ(doc.toText(), text);
}

// Runs `check` with keys of 1 to 70 code units, which put what follows them at every place of a
// block of 64 code units.
template <typename Check>
void forKeysOfEveryLength(Check check) {
  for (size_t length = 1; length <= 70; ++length) {
    SCOPED_TRACE(length);
    check(std::string(length, 'k'));
  }
}

// Empty Arrays as members and elements, their brackets at every place of a block: each must be
// an Array of its own that knows its parent and takes elements.
TEST(Parser, EmptyArraysAtEveryOffsetAreArraysOfTheirOwn) {
  forKeysOfEveryLength([](const std::string& key) {
    JsonObject doc;
    ASSERT_TRUE(doc.parse("{\"" + key + "\":[],\"b\":[[],[ ],[[]],1],\"c\":[]}"));
    EXPECT_EQ(doc.toText(), "{\"" + key + "\":[],\"b\":[[],[],[[]],1],\"c\":[]}");
    EXPECT_EQ(doc.kindOf(key), 5);
    EXPECT_EQ(doc.countOf("b[2]"), 1);
    EXPECT_EQ(doc.countOf("b[2][0]"), 0);
    EXPECT_EQ(doc.parentOf("b[0]").countOf(), 4);
    EXPECT_TRUE(doc.storeInteger(key + "[0]", 7));
    EXPECT_TRUE(doc.storeInteger("b[1][1]", 8));
    EXPECT_EQ(doc.toText(), "{\"" + key + "\":[7],\"b\":[[],[null,8],[[]],1],\"c\":[]}");
  });
}

// Keys whose closing quote and colon fall at every place of a block, with the colon next to the
// quote or apart from it, after an escaped quote, and in a fragment merged into an Object: every
// member keeps its key and value.
TEST(Parser, KeysAtEveryOffsetMeetTheirColons) {
  forKeysOfEveryLength([](const std::string& key) {
    JsonObject doc;
    ASSERT_TRUE(doc.parse("{\"" + key + "\":1,\"b\" :{\"c\\\"\":[2],\"d\":\"x:y\"},\"e\":3}"));
    EXPECT_EQ(doc.toText(), "{\"" + key + "\":1,\"b\":{\"c\\\"\":[2],\"d\":\"x:y\"},\"e\":3}");
    EXPECT_EQ(doc.getInteger(key), 1);
    EXPECT_EQ(doc.getInteger("e"), 3);
    EXPECT_TRUE(doc.mergeText("", "{\"" + key + "\":4,\"f\":5}", false, true));
    EXPECT_EQ(doc.getInteger(key), 4);
    EXPECT_EQ(doc.getInteger("f"), 5);
  });
}

// Objects of one shape, then of others that change the order, share a key's length or its first
// units, or write a key with spaces around it; between the rounds, enough new keys that the table
// of written keys grows. Every member must come back under its own name with its own value.
TEST(Parser, RepeatedKeysInChangingOrdersKeepTheirNames) {
  const std::vector<std::vector<std::string>> shapes = {{"a", "b", "c"},  {"a", "b", "c"},      {"a", "c", "b"},
                                                        {"ab", "b", "c"}, {"b", "a", "cc"},     {" a ", "b", "c"},
                                                        {"a", "b"},       {"a", "b", "c", "d"}, {"a", "b", "c"}};
  std::string text = "[";
  std::string expected = "[";
  int value = 0;
  const auto add = [&](const std::vector<std::string>& keys) {
    if (text.size() > 1) text += ",", expected += ",";
    text += "{", expected += "{";
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string number = std::to_string(value++);
      const std::string& key = keys[k];
      const std::string trimmed =
          key.substr(key.find_first_not_of(' '), key.find_last_not_of(' ') - key.find_first_not_of(' ') + 1);
      text += (k ? ",\"" : "\"") + key + "\":" + number;
      expected += (k ? ",\"" : "\"") + trimmed + "\":" + number;
    }
    text += "}", expected += "}";
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& shape : shapes) add(shape);
    std::vector<std::string> fresh;
    for (int k = 0; k < 40; ++k) fresh.push_back("id" + std::to_string(round) + "_" + std::to_string(k));
    add(fresh);
  }
  text += "]", expected += "]";
  JsonObject doc;
  ASSERT_TRUE(doc.parse(text));
  EXPECT_EQ(doc.toText({}, false, true, false), expected);
}

// Keys of one length that differ only in their last or their first unit, where the key that
// followed last time is tried first, near the end of the text and far from it: each member keeps
// its own key.
TEST(Parser, KeysThatDifferInOneUnitStayApart) {
  for (size_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const auto key = [length](char first, char last) {
      std::string text(length, 'k');
      text.front() = first;
      text.back() = last;
      return "\"" + text + "\"";
    };
    const std::string objects = "{" + key('k', 'a') + ":1," + key('k', 'b') + ":2},{" + key('k', 'a') + ":3," +
                                key('k', 'c') + ":4},{" + key('k', 'a') + ":5," + key('j', 'c') + ":6}";
    for (const std::string& tail : {std::string(), ",{\"padding\":\"" + std::string(80, 'p') + "\"}"}) {
      const std::string text = "[" + objects + tail + "]";
      JsonObject doc;
      ASSERT_TRUE(doc.parse(text));
      EXPECT_EQ(doc.toText({}, false, true, false), text);
    }
  }
}

TEST(Parser, LongNumbersStepThroughDoubles) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("[0111111111111111111111111.5,123456789012345678901234567890,1e400,-1e400,2.5e-3]"));
  EXPECT_DOUBLE_EQ(doc.getReal("[0]"), 111111111111111111111111.5);
  EXPECT_EQ(doc.getTextForm("[0]"), "0111111111111111111111111.5");
  EXPECT_EQ(doc.getInteger("[1]"), INT64_MAX);  // the accumulator saturates
  EXPECT_TRUE(std::isinf(doc.getReal("[2]")));
  EXPECT_TRUE(std::isinf(doc.getReal("[3]")));
  EXPECT_DOUBLE_EQ(doc.getReal("[4]"), 0.0025);
}

TEST(Parser, TokenKindsFollowTheNumberRules) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("[-5,+5,5.,.5,1e5,1-2,+,-,.,0x10,1.2.3,NaN,Infinity,null,true,false,abc]"));
  const int32_t expected[] = {2, 2, 1, 1, 1, 1, 2, 2, 1, -1, -1, -1, -1, 0, 3, 3, -1};
  ASSERT_EQ(doc.countOf(), static_cast<int32_t>(std::size(expected)));
  for (int32_t k = 0; k < doc.countOf(); ++k) {
    std::string path = "[";
    path.append(std::to_string(k)).push_back(']');
    EXPECT_EQ(doc.kindOf(path), expected[k]) << "element " << k;
  }
  EXPECT_EQ(doc.getInteger("[0]"), -5);
  EXPECT_EQ(doc.getInteger("[6]"), 0);
  EXPECT_DOUBLE_EQ(doc.getReal("[4]"), 100000.0);
  EXPECT_DOUBLE_EQ(doc.getReal("[5]"), 1.0);
}

TEST(Parser, UnicodeEscapesAreDecodedOnlyWhenAsked) {
  JsonObject doc;
  ASSERT_TRUE(doc.parseW(u"[\"\\u4E2D\",\"\\ud83d\\ude00\",\"\\u12\",\"\\uZZZZ\"]", true));
  EXPECT_EQ(doc.getStringW(u"[0]"), u"\u4E2D");
  EXPECT_EQ(doc.getStringW(u"[1]"), u"\U0001F600");
  EXPECT_EQ(doc.getStringW(u"[2]"), u"\\u12");
  EXPECT_EQ(doc.getStringW(u"[3]"), u"\\uZZZZ");
  ASSERT_TRUE(doc.parseW(u"{\"\\u4E2D\":\"\\u4E2D\"}"));
  EXPECT_EQ(doc.getStringW(u"\\u4E2D"), u"\\u4E2D");
  ASSERT_TRUE(doc.parseW(u"{\"\\u4E2D\":1}", true));
  EXPECT_EQ(doc.getIntegerW(u"\u4E2D"), 1);
}

TEST(Parser, EscapesInStringsAndKeys) {
  JsonObject doc;
  ASSERT_TRUE(doc.parseW(u"{\"a\\nb\":\"\\\\\\/\\\"\\b\\f\\n\\r\\t\\'\\x\"}"));
  EXPECT_EQ(doc.getStringW(u"a\nb"), u"\\/\"\b\f\n\r\t\\'\\x");
}

// Escapes at every place around the eight-unit steps in which a string is searched for them.
TEST(Parser, EscapesAreResolvedWhereverTheyStand) {
  JsonObject doc;
  for (size_t before = 0; before <= 17; ++before) {
    const std::u16string head(before, u'x');
    const std::u16string tail(17 - before, u'y');
    ASSERT_TRUE(doc.parseW(u"[\"" + head + u"\\n" + tail + u"\\/\\t\"]")) << before;
    EXPECT_EQ(doc.getStringW(u"[0]"), head + u"\n" + tail + u"/\t") << before;
  }
}

TEST(Parser, BareScalarDocumentsTakeTheTextOfTheirValue) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("1.5e3"));
  EXPECT_EQ(doc.kindOf(), 1);
  EXPECT_EQ(doc.getTextForm(), "1500");
  ASSERT_TRUE(doc.parse("hello"));
  EXPECT_EQ(doc.kindOf(), -1);
  EXPECT_EQ(doc.getTextForm(), "hello");
  ASSERT_TRUE(doc.parse("\"a b\""));
  EXPECT_EQ(doc.kindOf(), 4);
  EXPECT_EQ(doc.getString(), "a b");
}

TEST(Parser, EmptyTextLeavesTheDocumentAsItWas) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse("[1,2]"));
  EXPECT_TRUE(doc.parse(""));
  EXPECT_TRUE(doc.parseW(u""));
  EXPECT_EQ(doc.toText(), "[1,2]");
}

TEST(Parser, TextAfterANulIsIgnored) {
  JsonObject doc;
  ASSERT_TRUE(doc.parse(std::string_view("[1]\0[2,", 7)));
  EXPECT_EQ(doc.toText(), "[1]");
}

}  // namespace
}  // namespace corvalin::json
