#include "script/script_json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "script/script_backends.h"

namespace corvalin::script {
namespace {

using testing::ScriptBackend;
using Texts = std::vector<std::string>;

class ScriptJsonTest : public ::testing::TestWithParam<ScriptBackend> {
 protected:
  ScriptJson make() { return ScriptJson(GetParam().make()); }
  // What the engine of `json` says about an expression, read as text.
  static std::string eval(ScriptJson& json, const char16_t* expression) {
    const auto engine = json.engineObject();
    const auto text = engine ? engine->evalText(expression) : std::nullopt;
    return text ? std::string(text->begin(), text->end()) : "<none>";
  }
};

TEST_P(ScriptJsonTest, ReadsTheMembersThePluginReads) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"code\":22,\"message\":\"接口调用超过频率限制\"}"));
  EXPECT_EQ(json.getText("message"), "接口调用超过频率限制");
  EXPECT_EQ(json.getText("code"), "22");
  EXPECT_EQ(json.getText("missing"), "");

  ASSERT_TRUE(json.load(" {\"id\" : \"abc\", \"d\": {\"e\": [1, 2.5, true, null]}} "));
  EXPECT_EQ(json.getText("id"), "abc");
  EXPECT_EQ(json.getText("message"), "");  // the second load replaced the first document
  EXPECT_EQ(json.getText("d.e"), "1,2.5,true,");
  EXPECT_EQ(json.getText("d.e[1]"), "2.5");
  EXPECT_EQ(json.getText("d"), "[object Object]");
  EXPECT_EQ(json.getText("d.e[3]"), "");
}

TEST_P(ScriptJsonTest, TextsThatAreNotJsonLeaveNoDocument) {
  const char* texts[] = {"",         "hello",      "{",         "{'a':1}",  "{a:1}",    "[1,]",
                         "01",       "{\"a\":1}x", "\"\\x41\"", "[1 2]",    "tru",      "{\"a\" 1}",
                         "\"a\tb\"", "null",       "NaN",       "[1,2,,3]", "{\"a\":}", "-"};
  for (const char* text : texts) {
    ScriptJson json = make();
    ScriptError error;
    EXPECT_FALSE(json.load(text, &error)) << text;
    EXPECT_EQ(json.getText(), "") << text;
    EXPECT_EQ(json.getText("a"), "") << text;
    EXPECT_EQ(json.valueKind(), 0) << text;
    if (std::string(text) != "null") {
      EXPECT_NE(error.number, 0) << text;
      EXPECT_NE(error.description, "") << text;
    }
  }
}

TEST_P(ScriptJsonTest, LoadingScriptRunsNothing) {
  const char* texts[] = {
      "{\"a\":1}; hit = 1",
      "hit = 1",
      "(function () { hit = 1; return {}; })()",
      "{\"a\": (hit = 1)}",
      "{\"a\":\"x\"}); hit = 1; ({\"b\":\"",
      "[1, hit = 1]",
      "{\"a\": eval('hit = 1')}",
      "{\"toString\": function () { hit = 1; }}",
      "str_arg = 'x'; hit = 1",
  };
  for (const char* text : texts) {
    ScriptJson json = make();
    EXPECT_FALSE(json.load(text)) << text;
    EXPECT_EQ(eval(json, u"typeof hit"), "undefined") << text;
    EXPECT_EQ(json.getText(), "") << text;
  }
  // Texts that would close a script string stay string values.
  const std::pair<const char*, const char*> strings[] = {
      {"{\"a\":\"'); hit = 1; ('\"}", "'); hit = 1; ('"},
      {"\"'); hit = 1; ('\"", "'); hit = 1; ('"},
      {"\"\\\"); hit = 1; (\\\"\"", "\"); hit = 1; (\""},
      {"[\"\\u0027); hit = 1; //\"]", "'); hit = 1; //"},
  };
  for (const auto& [text, value] : strings) {
    ScriptJson json = make();
    ASSERT_TRUE(json.load(text)) << text;
    EXPECT_EQ(json.getText(json.valueKind() == 5 ? "[0]" : json.valueKind() == 6 ? "" : "a"), value) << text;
    EXPECT_EQ(eval(json, u"typeof hit"), "undefined") << text;
  }
}

std::string nestedArrays(size_t depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string repeatedText(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A text nested deeper than 512 levels is refused before the engine reads it (an engine's
// reader may exhaust the stack on it), as a text that does not parse; 512 levels still read.
TEST_P(ScriptJsonTest, NestingDeeperThan512LevelsIsAReadingError) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"id\":\"r\",\"d\":" + nestedArrays(511, "\"in\"") + "}"));
  EXPECT_EQ(json.getText("id"), "r");
  EXPECT_EQ(json.getText("d" + repeatedText("[0]", 511)), "in");

  struct Case {
    const char* name;
    std::string text;
  };
  // 乗 is 0x81 0x5C in code page 936: its second byte is a backslash, which must not
  // escape the quote after it.
  const Case refused[] = {
      {"513 levels", "{\"id\":\"r\",\"d\":" + nestedArrays(512) + "}"},
      {"20,000 levels", "{\"id\":\"r\",\"d\":" + nestedArrays(20000) + "}"},
      {"1,000,000 levels", "{\"id\":\"r\",\"d\":" + nestedArrays(1000000) + "}"},
      {"after a string ending in 乗", "{\"id\":\"乗\",\"d\":" + nestedArrays(20000) + "}"},
  };
  for (const Case& c : refused) {
    ScriptError error;
    EXPECT_FALSE(json.load(c.text, &error)) << c.name;
    EXPECT_EQ(error.number, -1) << c.name;
    EXPECT_EQ(error.source, "ScriptJson") << c.name;
    EXPECT_EQ(json.getText(), "") << c.name;
    EXPECT_EQ(json.getText("id"), "") << c.name;
    EXPECT_EQ(json.valueKind(), 0) << c.name;
    EXPECT_EQ(json.documentJson(), "null") << c.name;
  }
  // Brackets inside strings are text, however many.
  ASSERT_TRUE(json.load("{\"id\":\"" + std::string(20000, '[') + "\\\"\"}"));
  EXPECT_EQ(json.getText("id"), std::string(20000, '[') + "\"");
}

// An engine that notes the longest text handed to it, in front of the backend's own.
class LongestTextSeen final : public ScriptEngine {
 public:
  LongestTextSeen(std::shared_ptr<ScriptEngine> engine, size_t& longest)
      : engine_(std::move(engine)), longest_(longest) {}
  bool addCode(const std::u16string& code) override { return engine_->addCode(code); }
  std::optional<std::u16string> evalText(const std::u16string& e) override { return engine_->evalText(seen(e)); }
  std::optional<double> evalNumber(const std::u16string& e) override { return engine_->evalNumber(seen(e)); }
  std::optional<bool> evalBoolean(const std::u16string& e) override { return engine_->evalBoolean(seen(e)); }
  bool call(const std::u16string& function, const std::u16string& argument) override {
    return engine_->call(function, seen(argument));
  }
  ScriptError lastError() override { return engine_->lastError(); }

 private:
  const std::u16string& seen(const std::u16string& text) {
    longest_ = std::max(longest_, text.size());
    return text;
  }
  std::shared_ptr<ScriptEngine> engine_;
  size_t& longest_;
};

class LongestTextSeenComponent final : public ScriptComponent {
 public:
  LongestTextSeenComponent(std::unique_ptr<ScriptComponent> inner, size_t& longest)
      : inner_(std::move(inner)), longest_(longest) {}
  std::shared_ptr<ScriptEngine> createEngine() override {
    auto engine = inner_->createEngine();
    return engine ? std::make_shared<LongestTextSeen>(std::move(engine), longest_) : nullptr;
  }
  std::unique_ptr<ScriptComponent> another() const override {
    return std::make_unique<LongestTextSeenComponent>(inner_->another(), longest_);
  }

 private:
  std::unique_ptr<ScriptComponent> inner_;
  size_t& longest_;
};

TEST_P(ScriptJsonTest, TooDeepATextNeverReachesTheEngine) {
  size_t longest = 0;
  ScriptJson json(std::make_unique<LongestTextSeenComponent>(GetParam().make(), longest));
  const std::string deep = nestedArrays(20000);
  EXPECT_FALSE(json.load(deep));
  EXPECT_FALSE(json.setText("x", deep, true));
  EXPECT_LT(longest, deep.size());
  const std::string readable = nestedArrays(512);
  EXPECT_TRUE(json.load(readable));
  EXPECT_GE(longest, readable.size());  // the recording sees what does reach the engine
}

// A value read as JSON obeys the same limit: the refused text changes nothing.
TEST_P(ScriptJsonTest, SetTextAsJsonRefusesDeepNesting) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"o\":{\"k\":\"v\"},\"s\":\"x\"}"));
  EXPECT_FALSE(json.setText("o", "{\"d\":" + nestedArrays(20000) + "}", true));
  EXPECT_FALSE(json.setText("s", nestedArrays(20000), true));
  EXPECT_FALSE(json.setText("fresh", nestedArrays(513), true));
  EXPECT_EQ(json.documentJson(), "{\"o\":{\"k\":\"v\"},\"s\":\"x\"}");
  EXPECT_TRUE(json.setText("s", nestedArrays(511), true));
  EXPECT_EQ(json.getCount("s"), 1);
}

TEST_P(ScriptJsonTest, ErrorRecordIsEmptyAfterAGoodLoad) {
  ScriptJson json = make();
  ScriptError error;
  error.number = 5;
  ASSERT_TRUE(json.load("[]", &error));
  EXPECT_EQ(error.number, 0);
  EXPECT_EQ(error.description, "");
}

TEST_P(ScriptJsonTest, StringsKeepEveryCharacter) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"s\":\"a\\u2400b\",\"e\":\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u4e2d\",\"k\":\"\\u6587\"}"));
  EXPECT_EQ(json.getText("s"), "a\\b");  // the placeholder reads as a backslash
  EXPECT_EQ(json.getText("e"), "q\"\\/\b\f\n\r\tA中");
  EXPECT_EQ(json.getText("k"), "文");
  ASSERT_TRUE(json.load("\"中文\""));
  EXPECT_EQ(json.getText(), "中文");
}

TEST_P(ScriptJsonTest, FullPathPrefixesTheDocumentVariable) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"x\":1,\"data\":{\"y\":2},\"list\":[{\"name\":\"n\"}]}"));
  struct Case {
    std::string path, full;
    bool found;
  };
  const Case cases[] = {
      {"", "da", true},
      {"[1]", "da[1]", false},
      {"data", "da.data", true},
      {"x", "da.x", true},
      {"da.x", "da.x", true},
      {"da.z", "da.da.z", false},
      {"list[0].name", "da.list[0].name", true},
      {"nothing.at.all", "da.nothing.at.all", false},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(json.fullPath(path), c.found) << c.path;
    EXPECT_EQ(path, c.full) << c.path;
    EXPECT_EQ(json.hasValue(c.path), c.found) << c.path;
  }
  EXPECT_EQ(json.getText("list[0].name"), "n");
}

TEST_P(ScriptJsonTest, ValueKinds) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"s\":\"t\",\"n\":1.5,\"b\":false,\"o\":{},\"a\":[],\"z\":null}"));
  struct Case {
    std::string path;
    int kind;
  };
  const Case cases[] = {{"s", 6}, {"n", 2},       {"b", 1},       {"o", 4},
                        {"a", 5}, {"z", 0},       {"missing", 0}, {"missing.below", -1},
                        {"", 4},  {"a.length", 2}};
  for (const auto& c : cases) EXPECT_EQ(json.valueKind(c.path), c.kind) << c.path;
}

TEST_P(ScriptJsonTest, SetTextStoresBackslashesAsThePlaceholder) {
  ScriptJson json = make();
  EXPECT_TRUE(json.setText("x", "a\\b'c\"d\r\ne"));
  EXPECT_EQ(json.getText("x"), "a\\b'c\"d\r\ne");
  EXPECT_EQ(json.getJsonText("x"), "\"a\\b'c\\\"d\\r\\ne\"");
  EXPECT_EQ(eval(json, u"da.x.charCodeAt(1)"), "9216");
  EXPECT_EQ(json.documentJson(), "{\"x\":\"a\\b'c\\\"d\\r\\ne\"}");
  // A text that would close the script string stays one value.
  EXPECT_TRUE(json.setText("y", "'; hit = 1; '"));
  EXPECT_EQ(json.getText("y"), "'; hit = 1; '");
  EXPECT_EQ(eval(json, u"typeof hit"), "undefined");
}

TEST_P(ScriptJsonTest, SetTextAsJsonReplacesOrMerges) {
  ScriptJson json = make();
  ASSERT_TRUE(
      json.load("{\"o\":{\"a\":\"1\",\"b\":true,\"n\":5,\"z\":null,\"sub\":{\"k\":\"v\"},\"arr\":[1]},\"s\":\"x\"}"));
  EXPECT_TRUE(json.setText(
      "o", "{\"a\":\"2\",\"b\":false,\"n\":6,\"z\":7,\"sub\":{\"k2\":\"w\"},\"arr\":[2,3],\"c\":[]}", true));
  EXPECT_EQ(json.getJsonText("o"),
            "{\"a\":\"2\",\"b\":false,\"n\":6,\"z\":7,\"sub\":{\"k\":\"v\",\"k2\":\"w\"},\"arr\":[1,2,3],\"c\":[]}");
  EXPECT_TRUE(json.setText("s", "[1,{\"t\":2}]", true));  // not an object: replaced
  EXPECT_EQ(json.getJsonText("s"), "[1,{\"t\":2}]");
  EXPECT_TRUE(json.setText("o", "", true));  // an empty merge changes nothing
  EXPECT_EQ(json.valueKind("o"), 4);
  EXPECT_TRUE(json.setText("s", "", true));  // an empty text makes a non-object undefined
  EXPECT_EQ(json.valueKind("s"), 0);
  EXPECT_FALSE(json.setText("bad", "{x", true));
  EXPECT_FALSE(json.setText("bad", "hit = 1", true));
  EXPECT_EQ(eval(json, u"typeof hit"), "undefined");
  EXPECT_EQ(json.valueKind("bad"), 0);
  EXPECT_TRUE(json.setText("fresh", "{\"q\":1}", true));
  EXPECT_EQ(json.getText("fresh.q"), "1");
}

TEST_P(ScriptJsonTest, NamesCountsAndLeafValues) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"a\":1,\"b\":{\"c\":\"x\",\"d\":[true,\"y\"]},\"e\":[1,2,3],\"f\":\"p\\u2400q\"}"));
  Texts names;
  EXPECT_EQ(json.getNames(names), 4);
  EXPECT_EQ(names, (Texts{"a", "b", "e", "f"}));
  EXPECT_EQ(json.getNames(names, "b"), 2);
  EXPECT_EQ(names, (Texts{"c", "d"}));
  EXPECT_EQ(json.getNames(names, "a"), 0);
  EXPECT_EQ(json.getCount("e"), 3);
  EXPECT_EQ(json.getCount("b"), 0);
  EXPECT_EQ(json.getCount("missing"), 0);

  Texts values;
  EXPECT_EQ(json.getLeafValues(values), 2);
  EXPECT_EQ(values, (Texts{"1", "p\\q"}));
  EXPECT_EQ(json.getLeafValues(values, "", true), 8);
  EXPECT_EQ(values, (Texts{"1", "x", "true", "y", "1", "2", "3", "p\\q"}));
  EXPECT_EQ(json.getLeafValues(values, "e"), 3);
  EXPECT_EQ(json.getLeafValues(values, "missing.x"), 0);
  EXPECT_EQ(values, Texts{});
}

TEST_P(ScriptJsonTest, ArraysAndElements) {
  ScriptJson json = make();
  EXPECT_TRUE(json.addValue("b", "list"));  // not an array yet: becomes one
  EXPECT_TRUE(json.addValue("a", "list", false, true));
  EXPECT_TRUE(json.addValue("{\"k\":1}", "list", true));
  EXPECT_TRUE(json.addValue("'); hit = 1; ('", "list"));
  EXPECT_EQ(json.getJsonText("list"), "[\"a\",\"b\",{\"k\":1},\"'); hit = 1; ('\"]");
  EXPECT_EQ(json.getElementText(1, "list"), "b");
  EXPECT_EQ(json.getElementText(2, "list", true), "{\"k\":1}");
  EXPECT_EQ(json.getElementText(2, "list"), "");  // only string elements read as text
  EXPECT_EQ(json.getElementText(9, "list"), "");

  ScriptJson element = json.getElement(2, "list");
  EXPECT_EQ(element.getText("k"), "1");
  EXPECT_EQ(element.documentJson(), "{\"k\":1}");
  ScriptJson missing = json.getElement(9, "list");
  EXPECT_EQ(missing.documentJson(), "null");

  EXPECT_TRUE(json.setElement(0, "list", "z\\"));
  EXPECT_EQ(json.getElementText(0, "list"), "z\\");
  EXPECT_TRUE(json.setElement(3, "list", "[7]", true));
  EXPECT_TRUE(json.removeElement(1, "list"));
  EXPECT_EQ(json.getJsonText("list"), "[\"z\\\\\",{\"k\":1},[7]]");
  EXPECT_FALSE(json.removeElement(0, "nolist"));
  EXPECT_EQ(eval(json, u"typeof hit"), "undefined");
}

TEST_P(ScriptJsonTest, NumbersDeletionAndScript) {
  ScriptJson json = make();
  EXPECT_TRUE(json.setNumber("n", 1.5));
  EXPECT_EQ(json.evalNumber("n"), 1.5);
  EXPECT_TRUE(json.setNumber("big", 1e20));
  EXPECT_EQ(json.evalNumber("big"), 1e20);
  EXPECT_TRUE(json.setNumber("small", 0.00001));
  EXPECT_EQ(json.evalNumber("small"), 0.00001);
  EXPECT_TRUE(json.setNumber("zero", 0));
  EXPECT_EQ(json.getText("zero"), "0");
  EXPECT_EQ(json.evalNumber("missing"), 0);

  EXPECT_TRUE(json.deleteValue("n"));
  EXPECT_FALSE(json.hasValue("n"));

  EXPECT_TRUE(json.setScript("sum", "'1 + 2'"));
  EXPECT_EQ(json.evalNumber("sum"), 3);
  EXPECT_FALSE(json.setScript("bad", "'1 +'"));

  EXPECT_TRUE(json.clearDocument());
  EXPECT_EQ(json.documentJson(), "{}");
}

TEST_P(ScriptJsonTest, GetObjectCopiesTheValueIntoANewDocument) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"inner\":{\"id\":\"7\",\"list\":[1,2]}}"));
  ScriptJson inner = json.getObject("inner");
  EXPECT_EQ(inner.getText("id"), "7");
  EXPECT_EQ(inner.getCount("list"), 2);
  inner.setText("id", "8");
  EXPECT_EQ(json.getText("inner.id"), "7");
}

TEST_P(ScriptJsonTest, CopySharesTheEngine) {
  ScriptJson json = make();
  ASSERT_TRUE(json.load("{\"a\":\"1\"}"));
  {
    ScriptJson copy(json);
    EXPECT_EQ(copy.getText("a"), "1");
    copy.setText("b", "2");
  }
  EXPECT_EQ(json.getText("b"), "2");
  EXPECT_EQ(json.varName(), "da");
}

TEST_P(ScriptJsonTest, PreludeHelpersAreInstalled) {
  ScriptJson json = make();
  for (const char16_t* helper :
       {u"typeof get__nodeValue", u"typeof get__count", u"typeof get__name_All", u"typeof get__extend",
        u"typeof JSON.parse", u"typeof JSON.stringify", u"typeof ({}).toJSONString", u"typeof ({}).parseJSON"}) {
    EXPECT_EQ(eval(json, helper), "function");
  }
  EXPECT_EQ(eval(json, u"({a: [1, 'x']}).toJSONString()"), "{\"a\":[1,\"x\"]}");
  EXPECT_EQ(eval(json, u"'[2]'.parseJSON()[0]"), "2");
}

// The prelude's own writer escapes as its reference does; built-in writers may escape less.
TEST_P(ScriptJsonTest, PreludeWriterEscapesControlAndInvisibleCharacters) {
  if (!GetParam().preludeJson) GTEST_SKIP() << "the engine's own JSON writer is in use";
  ScriptJson json = make();
  EXPECT_EQ(
      eval(json, u"JSON.stringify('\\u0001\\u001f\\u007f\\u009f\\u00ad\\u2028\\ufeff\\uffff\\b\\t\\n\\f\\r\"\\\\/')"),
      "\"\\u0001\\u001f\\u007f\\u009f\\u00ad\\u2028\\ufeff\\uffff\\b\\t\\n\\f\\r\\\"\\\\/\"");
  EXPECT_EQ(eval(json, u"JSON.stringify({a: [1, {b: null}], c: function () {}, d: undefined, e: NaN}, null, 2)"),
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"e\": null\n}");
  EXPECT_EQ(eval(json, u"JSON.stringify({a: 1, b: 2, c: 3}, ['c', 'a'])"), "{\"c\":3,\"a\":1}");
  EXPECT_EQ(eval(json, u"JSON.stringify([undefined, function () {}])"), "[null,null]");
  EXPECT_EQ(eval(json, u"JSON.parse('{\"a\":[1,2]}', function (k, v) { return k == '1' ? undefined : v; }).a.length"),
            "2");
  EXPECT_EQ(eval(json, u"JSON.parse(' -0.5e+2 ')"), "-50");
  EXPECT_EQ(eval(json, u"JSON.parse('[]').length"), "0");
}

// A machine without the script control: the object stays without an engine.
class MissingEngine final : public ScriptComponent {
 public:
  std::shared_ptr<ScriptEngine> createEngine() override { return nullptr; }
  std::unique_ptr<ScriptComponent> another() const override { return std::make_unique<MissingEngine>(); }
};

TEST(ScriptJsonWithoutEngine, EveryOperationFails) {
  ScriptJson json(std::make_unique<MissingEngine>());
  ScriptError error;
  EXPECT_FALSE(json.load("{\"a\":1}", &error));
  EXPECT_EQ(json.engineObject(), nullptr);
  EXPECT_FALSE(json.clearDocument());
  EXPECT_EQ(json.documentJson(), "");
  EXPECT_FALSE(json.setText("a", "b"));
  EXPECT_FALSE(json.setScript("a", "1"));
  std::string path = "a";
  EXPECT_FALSE(json.fullPath(path));
  EXPECT_EQ(path, "da.a");
  EXPECT_FALSE(json.hasValue("a"));
  EXPECT_EQ(json.valueKind("a"), -1);
  EXPECT_EQ(json.getText("a"), "");
  std::vector<std::string> list{"x"};
  EXPECT_EQ(json.getNames(list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(json.getCount("a"), 0);
  EXPECT_FALSE(json.addValue("v", "a"));
  EXPECT_EQ(json.getElementText(0, "a"), "");
  EXPECT_FALSE(json.setElement(0, "a", "v"));
  EXPECT_FALSE(json.removeElement(0, "a"));
  EXPECT_FALSE(json.deleteValue("a"));
  EXPECT_FALSE(json.setNumber("a", 1));
  EXPECT_EQ(json.evalNumber("a"), 0);
  EXPECT_EQ(json.getJsonText("a"), "");
  EXPECT_EQ(json.getLeafValues(list), 0);
  EXPECT_EQ(json.getObject("a").getText(), "");
  EXPECT_EQ(json.getElement(0).documentJson(), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ScriptJsonTest, ::testing::ValuesIn(testing::scriptBackends()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvalin::script
