// The Duktape engine against the script control on the same load, read and write steps
// (Windows builds, run under Wine or on Windows). Every observation must agree, except for
// the documented dialect differences below, none of which the plugin meets: it only loads
// host texts and reads top-level members as text.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "script/script_backends.h"
#include "script/script_json.h"

namespace corvalin::script {
namespace {

using Steps = std::function<void(ScriptJson&, std::ostream&)>;

struct Case {
  std::string name;
  std::string json;
  std::vector<std::string> paths;  // read back after the load
  Steps steps = nullptr;           // further steps, each writing what it observed
};

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += "[" + t + "]";
  return out;
}

std::string observe(ScriptJson& json, const Case& c) {
  std::ostringstream out;
  ScriptError error;
  out << "load=" << json.load(c.json, &error) << " failed=" << (error.number != 0) << " doc=" << json.documentJson()
      << " kind=" << json.valueKind();
  std::vector<std::string> list;
  out << " names=" << json.getNames(list) << joined(list);
  out << " leaves=" << json.getLeafValues(list, "", true) << joined(list);
  for (const auto& path : c.paths) {
    out << " | " << path << ": text=" << json.getText(path) << " json=" << json.getText(path, true)
        << " kind=" << json.valueKind(path) << " count=" << json.getCount(path) << " has=" << json.hasValue(path);
  }
  if (c.steps) {
    out << " || ";
    c.steps(json, out);
  }
  return out.str();
}

const Case kCases[] = {
    // What the plugin reads.
    {"rate limit", "{\"code\":22,\"message\":\"接口调用超过频率限制\"}", {"message", "code", "missing"}},
    {"event id", "{\"id\":\"abc\",\"type\":\"FRIEND_ADD\"}", {"id", "type", "missing"}},
    {"nested", "{\"a\":{\"b\":{\"c\":[1,2,{\"d\":\"e\"}]}}}", {"a", "a.b.c", "a.b.c[2].d", "a.b.c[5]", "a.x.y"}},
    {"array", "[1,\"two\",true,null,{\"x\":[]}]", {"[0]", "[1]", "[2]", "[3]", "[4].x", "length"}},
    {"string document", "\"just a string\"", {"", "length"}},
    {"number document", "12.5", {""}},
    {"true document", "true", {""}},
    {"false document", "false", {""}},
    {"empty object", "{}", {"", "a"}},
    {"empty array", "[]", {"", "[0]"}},
    {"white space", " \t\r\n{ \"a\" : [ 1 , 2 ] } \r\n", {"a"}},
    {"numbers",
     "{\"i\":-7,\"f\":0.1,\"e\":1.5e3,\"E\":-2E-2,\"z\":0,\"nz\":-0,\"m\":123456789.125}",
     {"i", "f", "e", "E", "z", "nz", "m"}},
    {"long number", "{\"big\":123456789012345678}", {"big"}},
    {"small and large",
     "[1e21,1e-7,0.000001,123456789.125,5e-324,1.7976931348623157e308]",
     {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]"}},
    {"placeholder", "{\"s\":\"a\\u2400b\"}", {"s"}},
    {"escapes", "{\"e\":\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\"}", {"e"}},
    {"unicode escapes", "{\"u\":\"\\u00e9\\u4e2d\\u6587\"}", {"u"}},
    {"control escape", "{\"c\":\"a\\u0001b\\u001fc\"}", {"c"}},
    {"invisible characters", "{\"c\":\"\\u007f\\u00ad\\u200c\\u2028\\ufeff\"}", {"c"}},
    {"Chinese", "{\"名字\":\"值\",\"list\":[\"甲\",\"乙\"]}", {"list", "list[1]"}},
    {"empty key", "{\"\":1,\"a\":2}", {"a"}},
    {"duplicate key", "{\"a\":1,\"a\":2}", {"a"}},
    {"member order", "{\"b\":1,\"a\":2,\"c\":3}", {}},
    {"deep", "[[[[[[[[[[\"deep\"]]]]]]]]]]", {"[0][0][0][0][0][0][0][0][0][0]"}},
    {"null member", "{\"n\":null}", {"n", "n.x"}},
    {"booleans", "{\"t\":true,\"f\":false}", {"t", "f"}},
    // Texts that are not JSON.
    {"empty text", "", {"a"}},
    {"bare word", "hello", {""}},
    {"unclosed", "{\"a\":1", {"a"}},
    {"trailing comma", "[1,]", {}},
    {"single quotes", "{'a':1}", {"a"}},
    {"unquoted key", "{a:1}", {"a"}},
    {"leading zero", "01", {}},
    {"bare fraction", ".5", {}},
    {"plus sign", "+1", {}},
    {"hex", "0x10", {}},
    {"bad escape", "\"\\x41\"", {}},
    {"trailing text", "[1] x", {}},
    {"NaN", "NaN", {}},
    {"raw line break", "\"a\nb\"", {}},
    {"missing colon", "{\"a\" 1}", {}},
    {"null document", "null", {}},
    {"script", "{\"a\":1}; hit = 1", {}},
    // Writing.
    {"set text",
     "{}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       o << j.setText("x", "a\\b'c\"d") << j.getText("x") << j.getJsonText("x") << j.documentJson();
       o << j.setText("y.z", "no parent") << j.valueKind("y");
     }},
    {"merge",
     "{\"o\":{\"a\":\"1\",\"n\":5,\"sub\":{\"k\":\"v\"},\"arr\":[1]}}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       o << j.setText("o", "{\"a\":\"2\",\"n\":6,\"sub\":{\"k2\":\"w\"},\"arr\":[2],\"c\":true}", true)
         << j.getJsonText("o") << j.setText("s", "[1,{\"t\":2}]", true) << j.getJsonText("s")
         << j.setText("o", "{x", true) << j.documentJson();
     }},
    {"arrays",
     "{\"list\":[\"a\"]}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       o << j.addValue("b", "list") << j.addValue("z", "list", false, true) << j.addValue("[1,2]", "list", true)
         << j.addValue("x", "fresh") << j.setElement(1, "list", "B\\") << j.setElement(9, "list", "{}", true)
         << j.removeElement(0, "list") << j.documentJson() << j.getElementText(0, "list")
         << j.getElementText(2, "list", true) << j.getCount("list") << j.getCount("fresh");
     }},
    {"numbers written",
     "{}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       for (double n : {1.5, -3.0, 123456789.123, 0.25, 4096.0}) {
         o << j.setNumber("n", n) << j.getText("n") << "," << j.evalNumber("n") << ";";
       }
     }},
    {"exponents written",
     "{}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       for (double n : {1e15, 1e20, 0.00001, 1e300}) {
         o << j.setNumber("n", n) << j.getText("n") << "," << j.evalNumber("n") << ";";
       }
     }},
    {"delete and clear",
     "{\"a\":1,\"b\":[1,2]}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       o << j.deleteValue("a") << j.hasValue("a") << j.deleteValue("missing") << j.documentJson() << j.clearDocument()
         << j.documentJson();
     }},
    {"objects out",
     "{\"inner\":{\"id\":\"7\",\"s\":\"a\\u2400b\"},\"list\":[{\"k\":1},\"t\"]}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       ScriptJson inner = j.getObject("inner");
       ScriptJson element = j.getElement(0, "list");
       ScriptJson text = j.getElement(1, "list");
       o << inner.documentJson() << element.documentJson() << text.documentJson() << j.getJsonText("inner");
     }},
    {"leaves and names",
     "{\"a\":1,\"b\":{\"c\":\"x\",\"d\":[true,\"y\"]},\"e\":[1,2]}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       std::vector<std::string> list;
       o << j.getLeafValues(list) << joined(list) << j.getLeafValues(list, "b", true) << joined(list)
         << j.getNames(list, "b") << joined(list) << j.getNames(list, "e") << joined(list);
     }},
    {"script values",
     "{}",
     {},
     [](ScriptJson& j, std::ostream& o) {
       o << j.setScript("a", "'[1, 2].length'") << j.getText("a") << j.setScript("b", "'({k: \"v\"})'")
         << j.getJsonText("b") << j.setScript("c", "'1 +'");
     }},
};

// Differences of dialect between the engines, by case name. None of them touches what the
// plugin reads (top-level strings and small integers).
//
// Wine's script engine writes numbers in the automation form rather than the ECMAScript one
// once they need more than 15 digits or an exponent (1E+21, 1E-07, 1.23456789012346E+17),
// and reads the smallest denormals as 0; Duktape (and Windows' own engine) follow ECMAScript.
const std::map<std::string, std::string> kNumberForms = {
    {"long number", "number text form"},
    {"small and large", "number text form"},
    {"exponents written", "number text form"},
};
// Duktape's own JSON writer escapes only quotes, backslashes and control characters; the
// prelude's writer (the script control has no JSON of its own) also escapes DEL, the C1
// controls and invisible format characters as \uXXXX.
std::map<std::string, std::string> withWriterEscapes(std::map<std::string, std::string> documented) {
  documented.emplace("invisible characters", "built-in JSON writer escapes less");
  return documented;
}

void compare(const std::function<std::unique_ptr<ScriptComponent>()>& make, const char* label,
             const std::map<std::string, std::string>& documented) {
  int divergences = 0;
  for (const auto& c : kCases) {
    ScriptJson system(comScriptComponent());
    ScriptJson portable(make());
    const std::string expected = observe(system, c);
    const std::string actual = observe(portable, c);
    if (actual == expected) continue;
    ++divergences;
    if (documented.count(c.name)) continue;
    ADD_FAILURE() << label << ", case " << c.name << "\n system:   " << expected << "\n portable: " << actual;
  }
  std::printf("%s: %zu cases, %d divergences\n", label, std::size(kCases), divergences);
}

TEST(ScriptJsonDifferential, DuktapeAgreesWithTheScriptControl) {
  compare(duktapeScriptComponent, "Duktape", withWriterEscapes(kNumberForms));
}

TEST(ScriptJsonDifferential, PreludeJsonOnDuktapeAgreesWithTheScriptControl) {
  const auto backends = testing::scriptBackends();
  compare(backends[1].make, "Duktape with the prelude's JSON", kNumberForms);
}

}  // namespace
}  // namespace corvalin::script
