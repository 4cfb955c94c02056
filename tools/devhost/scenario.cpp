#include "devhost/scenario.h"

#include <cstdlib>
#include <limits>

#include "devhost/host_operations.h"
#include "devhost/plugin_fields.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

struct Token {
  std::string raw;
  size_t start = 0;
  bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the token that starts at or after `pos`: a bare word, or a quoted text that ends at
// the next quote no backslash escapes. False at the end of the line or on an error.
bool nextToken(const std::string& line, size_t* pos, Token* token, std::string* error) {
  size_t i = *pos;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i == line.size()) return false;
  token->start = i;
  token->quoted = line[i] == '"';
  if (token->quoted) {
    size_t j = i + 1;
    while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
    if (j >= line.size()) {
      *error = "a quoted text is not closed";
      return false;
    }
    token->raw = line.substr(i + 1, j - i - 1);
    *pos = j + 1;
    if (*pos < line.size() && !isBlank(line[*pos])) {
      *error = "a quoted text must be followed by a space";
      return false;
    }
    return true;
  }
  size_t j = i;
  while (j < line.size() && !isBlank(line[j])) ++j;
  token->raw = line.substr(i, j - i);
  *pos = j;
  return true;
}

bool restIsBlank(const std::string& line, size_t pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  return pos == line.size();
}

bool parseWholeNumber(const std::string& text, long long* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  *number = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0';
}

std::optional<size_t> operationNamed(const std::string& utf8Name) {
  return operationIndex(os::cp936FromUtf8(utf8Name));
}

constexpr size_t kAnyNumber = std::numeric_limits<size_t>::max();

// Where the expected texts of a host call start, when the step has them.
std::optional<size_t> callArgumentsAt(const StepDef& def) {
  const ArgList& a = def.args;
  if (a.count > 0 && a.kinds[a.count - 1] == StepArgKind::kCallArguments) return a.count - 1;
  return std::nullopt;
}

}  // namespace

bool parseDuration(const std::string& text, std::chrono::milliseconds* duration) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || value < 0) return false;
  const std::string unit(end);
  double ms = 0;
  if (unit == "ms") {
    ms = value;
  } else if (unit == "s") {
    ms = value * 1000;
  } else if (unit == "min") {
    ms = value * 60000;
  } else {
    return false;
  }
  *duration = std::chrono::milliseconds(static_cast<long long>(ms));
  return true;
}

namespace {

// The step a line names with its first word, or its first two ("host delay"); `pos` moves
// past them.
const StepDef* readKeyword(const std::string& line, size_t* pos, std::string* error) {
  Token token;
  nextToken(line, pos, &token, error);
  if (token.quoted) {
    *error = "a step starts with its keyword, not with a quoted text";
    return nullptr;
  }
  std::string keyword = token.raw;
  if (opensTwoWordStep(keyword)) {
    Token second;
    const bool named = nextToken(line, pos, &second, error) && !second.quoted;
    if (!named || !findStep(keyword + " " + second.raw)) {
      *error = keyword + (named ? " has no setting \"" + second.raw + "\"" : " needs a setting") + " (" +
               secondWordsAfter(keyword) + ")";
      return nullptr;
    }
    keyword += " " + second.raw;
  }
  const StepDef* def = findStep(keyword);
  if (!def) *error = "unknown step \"" + keyword + "\"";
  return def;
}

// The arguments as written. The last one, unquoted and followed by more, runs to the end of
// the line, spaces, quotes and all; a text runs to it even when only spaces follow, which
// then belong to it. For a host call's expected texts the operation tells which one is last.
bool readArguments(const std::string& line, size_t pos, Step* step, std::optional<size_t>* operation,
                   std::string* error) {
  const std::optional<size_t> callAt = callArgumentsAt(*step->def);
  Token token;
  for (;;) {
    const size_t count =
        callAt ? (*operation ? *callAt + kOperations[**operation].arity : kAnyNumber) : step->def->args.count;
    if (!nextToken(line, &pos, &token, error)) break;
    StepArgument arg;
    const bool last = step->args.size() + 1 == count;
    const bool text = last && (callAt || isTextKind(step->def->args.kinds[step->args.size()]));
    if (last && !token.quoted && (text || !restIsBlank(line, pos))) {
      arg.raw = line.substr(token.start);
      pos = line.size();
    } else {
      arg.raw = token.raw;
    }
    if (callAt && step->args.size() + 1 == *callAt) *operation = operationNamed(arg.raw);
    step->args.push_back(std::move(arg));
  }
  return error->empty();
}

bool checkCount(const Step& step, const std::optional<size_t>& operation, std::string* error) {
  const StepDef& def = *step.def;
  const size_t given = step.args.size();
  const std::string usage = "; usage: " + std::string(def.usage);
  const std::optional<size_t> callAt = callArgumentsAt(def);
  if (!callAt) {
    if (given >= def.args.required && given <= def.args.count) return true;
    *error = "wrong number of arguments" + usage;
    return false;
  }
  if (given < *callAt) {
    *error = "wrong number of arguments" + usage;
    return false;
  }
  // An unknown operation is reported with the argument that names it.
  const size_t arity = operation ? static_cast<size_t>(kOperations[*operation].arity) : given - *callAt;
  if (given == *callAt + arity) return true;
  *error = step.args[*callAt - 1].raw + " takes " + std::to_string(arity) + " arguments, this step gives " +
           std::to_string(given - *callAt) + usage;
  return false;
}

}  // namespace

std::optional<Step> StepChecker::check(std::string_view rawLine, int lineNumber, std::optional<ScenarioError>* error) {
  std::string line(rawLine);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (restIsBlank(line, 0) || line[line.find_first_not_of(" \t")] == '#') return std::nullopt;
  std::string why;
  auto wrong = [&] {
    *error = ScenarioError{lineNumber, why};
    return std::nullopt;
  };

  size_t pos = 0;
  Step step;
  step.line = lineNumber;
  step.def = readKeyword(line, &pos, &why);
  if (!step.def) return wrong();
  const StepDef& def = *step.def;
  if (def.place == StepPlace::kScenarioOnly && interactive_) {
    why = std::string(def.keyword) + " belongs in scenario files: the repl checks no host calls";
    return wrong();
  }
  if (def.place == StepPlace::kReplOnly && !interactive_) {
    why = std::string(def.keyword) + " only works in the repl: it waits for a person";
    return wrong();
  }
  std::optional<size_t> operation;
  if (!readArguments(line, pos, &step, &operation, &why) || !checkCount(step, operation, &why)) return wrong();
  const std::optional<size_t> callAt = callArgumentsAt(def);
  for (size_t i = 0; i < step.args.size(); ++i) {
    step.args[i].kind = callAt && i >= *callAt ? StepArgKind::kExpected : def.args.kinds[i];
    if (!checkArgument(def, &step.args[i], &why)) return wrong();
  }
  if (def.result == StepResult::kReads && !haveInput_) {
    why = std::string(def.keyword) + " has no message or event before it whose result it could read";
    return wrong();
  }
  if (!checkNames(step, &why)) return wrong();
  learn(step);
  return step;
}

bool StepChecker::checkArgument(const StepDef& def, StepArgument* arg, std::string* error) const {
  switch (arg->kind) {
    case StepArgKind::kText:
    case StepArgKind::kExpected:
    case StepArgKind::kMessageId:
    case StepArgKind::kCallArguments:
      if (arg->kind == StepArgKind::kMessageId && arg->raw == "-") {
        arg->generatedId = true;
        return true;
      }
      if (!TextPattern::parse(arg->raw, &arg->pattern, error)) return false;
      if (arg->kind != StepArgKind::kExpected && !arg->pattern.captures().empty()) {
        *error = "{?" + arg->pattern.captures().front() + "} captures only in an expected text (expect, file, plugin)";
        return false;
      }
      return true;
    case StepArgKind::kName:
      if (isValueName(arg->raw)) return true;
      *error = "\"" + arg->raw + "\" is no name: a name is letters, digits, _ and -";
      return false;
    case StepArgKind::kDuration:
      if (parseDuration(arg->raw, &arg->duration)) return true;
      *error = "\"" + arg->raw + "\" is no duration (write 500ms, 2s or 1.5min)";
      return false;
    case StepArgKind::kCount:
    case StepArgKind::kNumber:
      if (parseWholeNumber(arg->raw, &arg->number) && (arg->kind == StepArgKind::kNumber || arg->number >= 0)) {
        return true;
      }
      *error =
          "\"" + arg->raw + "\" is no " + (arg->kind == StepArgKind::kCount ? "count (0, 1, 2, …)" : "whole number");
      return false;
    case StepArgKind::kOperation:
      if (const auto operation = operationNamed(arg->raw)) {
        arg->operation = *operation;
        return true;
      }
      *error = "no host operation named " + arg->raw;
      return false;
    case StepArgKind::kPluginField: {
      const auto fields = pluginFields();
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == arg->raw) {
          arg->number = static_cast<long long>(i);
          return true;
        }
      }
      *error = std::string(def.keyword) + " shows " + pluginFieldNames() + ", not " + arg->raw;
      return false;
    }
  }
  return false;
}

bool StepChecker::checkNames(const Step& step, std::string* error) const {
  for (const StepArgument& arg : step.args) {
    if (!isTextKind(arg.kind) || arg.generatedId) continue;
    for (const std::string& name : arg.pattern.references()) {
      if (names_.count(name)) continue;
      *error = "no value named {" + name + "} here (set it with let, or capture it with {?" + name +
               "} in an earlier expectation)";
      return false;
    }
  }
  return true;
}

void StepChecker::learn(const Step& step) {
  for (const StepArgument& arg : step.args) {
    if (arg.kind == StepArgKind::kName) names_.insert(arg.raw);
    if (arg.kind == StepArgKind::kExpected) {
      for (const std::string& name : arg.pattern.captures()) names_.insert(name);
    }
  }
  if (step.def->result == StepResult::kGives) haveInput_ = true;
}

bool parseScenario(const std::string& name, std::string_view text, Scenario* scenario,
                   std::vector<ScenarioError>* errors) {
  scenario->name = name;
  scenario->steps.clear();
  errors->clear();
  StepChecker checker(false);
  size_t pos = 0;
  int lineNumber = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::optional<ScenarioError> error;
    if (auto step = checker.check(text.substr(pos, end - pos), lineNumber, &error)) {
      scenario->steps.push_back(std::move(*step));
    } else if (error) {
      errors->push_back(std::move(*error));
    }
    pos = end + 1;
  }
  return errors->empty();
}

}  // namespace corvalin::devhost
