// Scenario files: one step per line, a keyword followed by its arguments. An argument is a
// bare word or a "quoted text"; the last argument of a step may also be the rest of the
// line as written. A file is checked whole before any of it runs: every step's keyword,
// argument count and kinds, escapes, and each {name} against the values set or captured
// by the steps before it.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devhost/step_table.h"
#include "devhost/text_pattern.h"

namespace corvalin::devhost {

// True for the kinds whose argument is a text with escapes and placeholders.
constexpr bool isTextKind(StepArgKind kind) {
  return kind == StepArgKind::kText || kind == StepArgKind::kExpected || kind == StepArgKind::kMessageId;
}

struct StepArgument {
  StepArgKind kind = StepArgKind::kText;
  std::string raw;      // as written, UTF-8
  TextPattern pattern;  // the text kinds
  std::chrono::milliseconds duration{0};
  long long number = 0;      // kCount, kNumber; kPluginField: the field's index
  size_t operation = 0;      // kOperation
  bool generatedId = false;  // kMessageId written as "-"

  // The text's bytes for the plugin (code page 936), once its values are bound.
  std::string bytes() const { return pattern.text(); }
};

struct Step {
  int line = 0;
  const StepDef* def = nullptr;
  std::vector<StepArgument> args;
};

struct Scenario {
  std::string name;  // the file it came from
  std::vector<Step> steps;
};

struct ScenarioError {
  int line = 0;
  std::string message;  // UTF-8
};

// "500ms", "2s", "1.5s", "3min" as a duration; false when the text is none of these.
bool parseDuration(const std::string& text, std::chrono::milliseconds* duration);

// Reads and checks steps line by line, remembering the names that earlier lines set or
// captured and whether an input came before.
class StepChecker {
 public:
  // `interactive`: the repl, where other steps are allowed (see StepPlace).
  explicit StepChecker(bool interactive) : interactive_(interactive) {}

  // Nothing for a blank line or a comment (a line starting with "#"), or when the line is
  // wrong: then `error` holds why.
  std::optional<Step> check(std::string_view line, int lineNumber, std::optional<ScenarioError>* error);

 private:
  bool checkArgument(const StepDef& def, StepArgument* arg, std::string* error) const;
  bool checkNames(const Step& step, std::string* error) const;
  void learn(const Step& step);

  bool interactive_;
  std::set<std::string> names_;
  bool haveInput_ = false;
};

// Parses and checks a whole file's text (UTF-8): the scenario, or every wrong line's error.
bool parseScenario(const std::string& name, std::string_view text, Scenario* scenario,
                   std::vector<ScenarioError>* errors);

}  // namespace corvalin::devhost
