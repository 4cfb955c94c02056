// `ScriptJson`: a JSON document read and changed inside a script engine, addressed by paths
// that are script expressions relative to the document (message, a.b, [0], list[2].name).
// Texts are code page 936. A loaded text is always read as data, never run as script. Writes
// say whether the engine performed them; other bool results are the script's truth value.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_engine.h"

namespace corvalin::script {

class ScriptJson {
 public:
  // The platform's engine; an object belongs to the thread that creates it.
  ScriptJson();
  explicit ScriptJson(std::unique_ptr<ScriptComponent> component);
  // Shares the engine (and so the document) of `other`; takes its own component.
  ScriptJson(const ScriptJson& other);
  ScriptJson(ScriptJson&&) noexcept = default;
  ScriptJson& operator=(const ScriptJson&) = delete;
  ~ScriptJson();

  // A fresh engine with the helpers installed and an empty document.
  void setUp();
  // Replaces the engine and reads `json` into the document; true when the document is not
  // null. A text nested deeper than json::kJsonNestingLimit levels is refused unread, like one
  // that does not parse. `error`, when given, receives the error of the reading.
  bool load(std::string_view json, ScriptError* error = nullptr);
  bool clearDocument();
  std::string documentJson();
  // Stores `value` as a string, or read as JSON with `asJson` (merged into an object that is
  // already there; an empty text then removes the value; too deep a text changes nothing).
  bool setText(std::string_view path = {}, std::string_view value = {}, bool asJson = false);
  // Assigns the value of a script expression: the expression runs as script.
  bool setScript(std::string_view path = {}, std::string_view expression = {});
  // Turns `path` into the full expression from the document variable; true when it names a
  // value that is not null.
  bool fullPath(std::string& path);
  bool hasValue(std::string_view path = {});
  // 0 missing or null, 1 boolean, 2 number, 4 object, 5 array, 6 string, -1 anything else.
  int valueKind(std::string_view path = {});
  std::string getText(std::string_view path = {}, bool asJson = false);
  int getNames(std::vector<std::string>& names, std::string_view path = {});
  int getCount(std::string_view path = {});
  ScriptJson getObject(std::string_view path = {});
  // Appends (or with `atFront` prepends) to the array at the path, making it an array first;
  // `value` is a string unless `raw` makes it a script expression.
  bool addValue(std::string_view value = {}, std::string_view path = {}, bool raw = false, bool atFront = false);
  ScriptJson getElement(int index, std::string_view path = {});
  std::string getElementText(int index, std::string_view path = {}, bool asJson = false);
  bool setElement(int index, std::string_view path = {}, std::string_view value = {}, bool raw = false);
  bool removeElement(int index, std::string_view path = {});
  bool deleteValue(std::string_view path = {});
  bool setNumber(std::string_view path, double number);
  double evalNumber(std::string_view path = {});
  std::string getJsonText(std::string_view path = {});
  std::shared_ptr<ScriptEngine> engineObject() const { return engine_; }
  int getLeafValues(std::vector<std::string>& values, std::string_view path = {}, bool recursive = false);

  const std::string& varName() const { return varName_; }

 private:
  std::string pathOf(std::string_view path);
  std::optional<std::u16string> evalText(const std::string& expression);
  bool evalTrue(const std::string& expression);
  // Runs `expression` with the text held as the string value str_arg; true when it ran.
  bool runWithText(std::string_view text, const std::string& expression);
  bool runWithText(const std::u16string& text, const std::string& expression);
  // Like runWithText for a JSON text that `expression` reads, but a text nested deeper than
  // the engines' readers bear never reaches the engine: it fails as a text that does not
  // parse. `error`, when given, says why it failed.
  bool runWithJson(std::string_view json, const std::string& expression, ScriptError* error = nullptr);
  bool run(const std::string& expression);
  ScriptJson objectFrom(const std::string& expression);

  std::unique_ptr<ScriptComponent> component_;
  std::string varName_ = "da";
  std::shared_ptr<ScriptEngine> engine_;
};

}  // namespace corvalin::script
