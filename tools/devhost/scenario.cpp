#include "devhost/scenario.h"

#include <cstdlib>

#include "devhost/step_syntax.h"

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

std::optional<Step> parseStep(const std::string& rawLine, int lineNumber, ParseError* error) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t first = 0;
  while (first < line.size() && isBlank(line[first])) ++first;
  if (first == line.size() || line[first] == '#') return std::nullopt;

  size_t pos = 0;
  Token token;
  std::string message;
  nextToken(line, &pos, &token, &message);
  Step step;
  step.line = lineNumber;
  step.keyword = token.raw;
  const StepSyntax* syntax = stepSyntax(step.keyword);
  if (!syntax || token.quoted) {
    *error = {lineNumber, "unknown step \"" + step.keyword + "\""};
    return std::nullopt;
  }
  while (nextToken(line, &pos, &token, &message)) {
    // The last argument, unquoted and followed by more, runs to the end of the line,
    // spaces, quotes and all.
    const bool last = syntax->maxArgs > 0 && static_cast<int>(step.args.size()) + 1 == syntax->maxArgs;
    if (last && !token.quoted && !restIsBlank(line, pos)) {
      step.args.push_back(line.substr(token.start));
      pos = line.size();
      break;
    }
    step.args.push_back(token.raw);
  }
  if (!message.empty()) {
    *error = {lineNumber, message};
    return std::nullopt;
  }
  const int count = static_cast<int>(step.args.size());
  if (count < syntax->minArgs || (syntax->maxArgs >= 0 && count > syntax->maxArgs)) {
    *error = {lineNumber, std::string("wrong number of arguments; usage: ") + syntax->usage};
    return std::nullopt;
  }
  std::chrono::milliseconds duration;
  const bool paced = step.keyword == "wait" || step.keyword == "quiet";
  if (paced && !parseDuration(step.args[0], &duration)) {
    *error = {lineNumber, "\"" + step.args[0] + "\" is no duration (write 500ms, 2s or 1.5min)"};
    return std::nullopt;
  }
  return step;
}

bool parseScenario(const std::string& name, const std::string& text, Scenario* scenario, ParseError* error) {
  scenario->name = name;
  scenario->steps.clear();
  size_t pos = 0;
  int lineNumber = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    ParseError lineError;
    lineError.line = 0;
    if (auto step = parseStep(text.substr(pos, end - pos), lineNumber, &lineError)) {
      scenario->steps.push_back(std::move(*step));
    } else if (lineError.line != 0) {
      *error = lineError;
      return false;
    }
    pos = end + 1;
  }
  return true;
}

}  // namespace corvalin::devhost
