// The script engine behind `ScriptJson`: the script control "MSScriptControl.ScriptControl"
// with JavaScript on Windows, an embedded Duktape engine elsewhere. Both take and give UTF-16.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvalin::script {

// The engine's error object after a failed step; texts are code page 936.
struct ScriptError {
  int32_t number = 0;
  std::string source;
  std::string description;
  std::string helpFile;
  int32_t helpContext = 0;
  std::string text;
  int32_t line = 0;
  int32_t column = 0;
};

class ScriptEngine {
 public:
  virtual ~ScriptEngine() = default;
  virtual bool addCode(const std::u16string& code) = 0;
  // Evaluates script and reads its value; none when the engine rejects the script, and for
  // text and number also when the value is undefined or null (or does not convert).
  virtual std::optional<std::u16string> evalText(const std::u16string& expression) = 0;
  virtual std::optional<double> evalNumber(const std::u16string& expression) = 0;
  // The value's truthiness, as the script's own conditions see it.
  virtual std::optional<bool> evalBoolean(const std::u16string& expression) = 0;
  // Runs the global function `function` with `argument` as a string value: the text never
  // becomes script source.
  virtual bool call(const std::u16string& function, const std::u16string& argument) = 0;
  // The error of the last step that failed; number 0 after a step that worked.
  virtual ScriptError lastError() = 0;
};

// One per `ScriptJson`. The COM backend holds the thread's COM initialisation for its life.
class ScriptComponent {
 public:
  virtual ~ScriptComponent() = default;
  // A fresh engine with JavaScript selected; none when the engine cannot be created.
  virtual std::shared_ptr<ScriptEngine> createEngine() = 0;
  // A new component of the same kind for the calling thread.
  virtual std::unique_ptr<ScriptComponent> another() const = 0;
};

std::unique_ptr<ScriptComponent> duktapeScriptComponent();
// "MSScriptControl.ScriptControl"; Windows builds only.
std::unique_ptr<ScriptComponent> comScriptComponent();
// The component of the build's platform: COM on Windows, Duktape elsewhere.
std::unique_ptr<ScriptComponent> platformScriptComponent();

}  // namespace corvalin::script
