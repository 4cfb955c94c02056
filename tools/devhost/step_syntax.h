// The steps a scenario may use: their keywords and how many arguments each takes.
#pragma once

#include <string_view>

namespace corvalin::devhost {

struct StepSyntax {
  const char* keyword;
  int minArgs;
  int maxArgs;        // -1: any number
  const char* usage;  // UTF-8, for error messages and the repl's help
};

// The syntax of a keyword; null for an unknown one.
const StepSyntax* stepSyntax(std::string_view keyword);

// Every step, in the order the help lists them.
const StepSyntax* allSteps(size_t* count);

}  // namespace corvalin::devhost
