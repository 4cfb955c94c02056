// Scenario files: one step per line, a keyword followed by its arguments. An argument is a
// bare word or a "quoted text"; the last argument of a step may also be the rest of the
// line as written. Arguments keep their escapes and placeholders (see text_pattern.h) until
// the step runs, because a placeholder may name a value captured by an earlier step.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace corvalin::devhost {

struct Step {
  int line = 0;
  std::string keyword;
  std::vector<std::string> args;  // UTF-8, raw
};

struct Scenario {
  std::string name;  // the file it came from
  std::vector<Step> steps;
};

struct ParseError {
  int line = 0;
  std::string message;  // UTF-8
};

// "500ms", "2s", "1.5s", "3min" as a duration; false when the text is none of these.
bool parseDuration(const std::string& text, std::chrono::milliseconds* duration);

// Parses one line; nothing for a blank line or a comment (a line starting with "#").
std::optional<Step> parseStep(const std::string& line, int lineNumber, ParseError* error);

// Parses a whole file's text (UTF-8). False with `error` on the first bad line.
bool parseScenario(const std::string& name, const std::string& text, Scenario* scenario, ParseError* error);

}  // namespace corvalin::devhost
