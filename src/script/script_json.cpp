#include "script/script_json.h"

#include <cmath>
#include <cstdio>

#include "json/json_nesting.h"
#include "os/codec.h"
#include "script/script_prelude.h"

namespace corvalin::script {
namespace {

// Turns the backslash placeholder U+2400 back into a backslash.
constexpr char kRestoreBackslashes[] = ".replace(str_reg, '\\\\')";
constexpr char16_t kBackslashPlaceholder = u'\u2400';
constexpr char kLeafSeparator[] = "[2020年7月20日20时0分0秒]";

std::string stringified(const std::string& expression) {
  return "JSON.stringify(" + expression + ")" + kRestoreBackslashes;
}

std::vector<std::string> splitWide(const std::u16string& text, const std::u16string& separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::u16string::npos; at = text.find(separator, start)) {
    pieces.push_back(os::fromWide(std::u16string_view(text).substr(start, at - start)));
    start = at + separator.size();
  }
  pieces.push_back(os::fromWide(std::u16string_view(text).substr(start)));
  return pieces;
}

std::u16string withBackslashes(std::u16string text) {
  for (auto& c : text) {
    if (c == kBackslashPlaceholder) c = u'\\';
  }
  return text;
}

// A double as "%.13g" with the exponent written as "e", its sign and three digits.
std::string realText(double number) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.13g", number);
  std::string text = buffer;
  const size_t e = text.find('e');
  if (e == std::string::npos || e + 2 > text.size()) return text;
  std::string exponent = text.substr(e + 2);
  while (exponent.size() > 3 && exponent[0] == '0') exponent.erase(0, 1);
  while (exponent.size() < 3) exponent.insert(0, 1, '0');
  return text.substr(0, e + 2) + exponent;
}

// The record of a text refused for its depth before any engine read it.
ScriptError tooDeepError() {
  ScriptError error;
  error.number = -1;
  error.source = "ScriptJson";
  error.description = "JSON nested deeper than " + std::to_string(json::kJsonNestingLimit) + " levels";
  return error;
}

}  // namespace

ScriptJson::ScriptJson() : ScriptJson(platformScriptComponent()) {}

ScriptJson::ScriptJson(std::unique_ptr<ScriptComponent> component) : component_(std::move(component)) { setUp(); }

ScriptJson::ScriptJson(const ScriptJson& other)
    : component_(other.component_->another()), varName_(other.varName_), engine_(other.engine_) {}

ScriptJson::~ScriptJson() {
  // The engine lives in the component's COM initialisation: release it first.
  engine_.reset();
}

void ScriptJson::setUp() {
  engine_.reset();
  auto engine = component_->createEngine();
  if (!engine) return;
  engine->addCode(kScriptPrelude);
  engine->evalBoolean(os::toWide("var " + varName_ +
                                 " = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')"));
  engine_ = std::move(engine);
}

bool ScriptJson::load(std::string_view json, ScriptError* error) {
  if (engine_) setUp();
  if (!engine_) return false;
  run(varName_ + " = null");
  runWithJson(json, varName_ + " = JSON.parse(str_arg)", error);
  run("str_arg = ''");
  return evalTrue(varName_ + " != null");
}

bool ScriptJson::clearDocument() { return run(varName_ + " = {}"); }

std::string ScriptJson::documentJson() { return os::fromWide(evalText(stringified(varName_)).value_or(u"")); }

bool ScriptJson::setText(std::string_view path, std::string_view value, bool asJson) {
  std::string p(path);
  const bool existed = fullPath(p);
  if (!asJson) return runWithText(value, p + " = str_arg.replace(/\\\\/g, str_Code)");
  if (existed && evalText("Object.prototype.toString.call(" + p + ")") == u"[object Object]") {
    return runWithJson(value.empty() ? std::string_view("{}") : value,
                       p + " = get__extend(" + p + ", JSON.parse(str_arg))");
  }
  if (value.empty()) return run(p + " = undefined");
  return runWithJson(value, p + " = JSON.parse(str_arg)");
}

bool ScriptJson::setScript(std::string_view path, std::string_view expression) {
  return run(pathOf(path) + " = eval(" + std::string(expression) + ")");
}

bool ScriptJson::fullPath(std::string& path) {
  if (path.compare(0, varName_.size(), varName_) == 0 && evalTrue(path + " != null")) return true;
  if (path.empty()) {
    path = varName_;
  } else if (path[0] == '[') {
    path.insert(0, varName_);
  } else {
    path.insert(0, varName_ + ".");
  }
  return evalTrue(path + " != null");
}

bool ScriptJson::hasValue(std::string_view path) {
  std::string p(path);
  return fullPath(p);
}

int ScriptJson::valueKind(std::string_view path) {
  const std::string p = pathOf(path);
  if (evalTrue(p + " == null")) return 0;
  const auto kind = evalText("Object.prototype.toString.call(" + p + ")");
  if (kind == u"[object String]") return 6;
  if (kind == u"[object Array]") return 5;
  if (kind == u"[object Object]") return 4;
  if (kind == u"[object Number]") return 2;
  if (kind == u"[object Boolean]") return 1;
  return -1;
}

std::string ScriptJson::getText(std::string_view path, bool asJson) {
  const std::string p = pathOf(path);
  const auto text = evalText(asJson ? stringified(p) : p + ".toString()" + kRestoreBackslashes);
  return os::fromWide(text.value_or(u""));
}

int ScriptJson::getNames(std::vector<std::string>& names, std::string_view path) {
  names = splitWide(withBackslashes(evalText("get__name_All(" + pathOf(path) + ")").value_or(u"")), u"\r\n");
  return static_cast<int>(names.size());
}

int ScriptJson::getCount(std::string_view path) {
  if (!engine_) return 0;
  const auto count = engine_->evalNumber(os::toWide("get__count(" + pathOf(path) + ")"));
  return count && std::isfinite(*count) ? static_cast<int>(*count) : 0;
}

ScriptJson ScriptJson::getObject(std::string_view path) { return objectFrom(stringified(pathOf(path))); }

bool ScriptJson::addValue(std::string_view value, std::string_view path, bool raw, bool atFront) {
  const std::string p = pathOf(path);
  const std::string expression = "if (Object.prototype.toString.call(" + p + ") != '[object Array]') { " + p +
                                 " = new Array() } " + p + (atFront ? ".unshift(" : ".push(") +
                                 (raw ? std::string(value) : std::string("str_arg")) + ")";
  return raw ? run(expression) : runWithText(value, expression);
}

ScriptJson ScriptJson::getElement(int index, std::string_view path) {
  return objectFrom(stringified(pathOf(path) + "[" + std::to_string(index) + "]"));
}

std::string ScriptJson::getElementText(int index, std::string_view path, bool asJson) {
  const std::string element = pathOf(path) + "[" + std::to_string(index) + "]";
  return os::fromWide(evalText(asJson ? stringified(element) : element + kRestoreBackslashes).value_or(u""));
}

bool ScriptJson::setElement(int index, std::string_view path, std::string_view value, bool raw) {
  const std::string element = pathOf(path) + "[" + std::to_string(index) + "] = ";
  return raw ? run(element + std::string(value)) : runWithText(value, element + "str_arg");
}

bool ScriptJson::removeElement(int index, std::string_view path) {
  return evalTrue(pathOf(path) + ".splice(" + std::to_string(index) + ", 1)");
}

bool ScriptJson::deleteValue(std::string_view path) { return evalTrue("delete " + pathOf(path)); }

bool ScriptJson::setNumber(std::string_view path, double number) {
  return run(pathOf(path) + " = " + realText(number));
}

double ScriptJson::evalNumber(std::string_view path) {
  if (!engine_) return 0;
  return engine_->evalNumber(os::toWide(pathOf(path))).value_or(0);
}

std::string ScriptJson::getJsonText(std::string_view path) {
  return os::fromWide(evalText(stringified(pathOf(path))).value_or(u""));
}

int ScriptJson::getLeafValues(std::vector<std::string>& values, std::string_view path, bool recursive) {
  const std::string p = pathOf(path);
  values.clear();
  if (!run("var str_all = new Array()") || !run("get__nodeValue(" + p + ", " + (recursive ? "true" : "false") + ")")) {
    return 0;
  }
  const auto joined = evalText(std::string("str_all.join('") + kLeafSeparator + "')");
  values = splitWide(withBackslashes(joined.value_or(u"")), os::toWide(kLeafSeparator));
  return static_cast<int>(values.size());
}

std::string ScriptJson::pathOf(std::string_view path) {
  std::string p(path);
  fullPath(p);
  return p;
}

std::optional<std::u16string> ScriptJson::evalText(const std::string& expression) {
  if (!engine_) return std::nullopt;
  return engine_->evalText(os::toWide(expression));
}

bool ScriptJson::evalTrue(const std::string& expression) {
  return engine_ && engine_->evalBoolean(os::toWide(expression)).value_or(false);
}

bool ScriptJson::runWithText(std::string_view text, const std::string& expression) {
  return runWithText(os::toWide(text), expression);
}

bool ScriptJson::runWithText(const std::u16string& text, const std::string& expression) {
  return engine_ && engine_->call(u"get__hold", text) && run(expression);
}

bool ScriptJson::runWithJson(std::string_view json, const std::string& expression, ScriptError* error) {
  const std::u16string text = os::toWide(json);
  if (!json::withinJsonNesting(text)) {
    if (error) *error = tooDeepError();
    return false;
  }
  const bool ran = runWithText(text, expression);
  if (error && engine_) *error = ran ? ScriptError{} : engine_->lastError();
  return ran;
}

bool ScriptJson::run(const std::string& expression) {
  return engine_ && engine_->evalBoolean(os::toWide(expression)).has_value();
}

ScriptJson ScriptJson::objectFrom(const std::string& expression) {
  ScriptJson object(component_->another());
  object.load(os::fromWide(evalText(expression).value_or(u"")));
  return object;
}

}  // namespace corvalin::script
