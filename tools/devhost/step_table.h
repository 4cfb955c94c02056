// The steps a scenario may use, in one table: each step's keyword, the kinds of its
// arguments, where it may stand, the action that runs it, and its help line. Parsing,
// checking, running and the repl's help all read this table.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace corvalin::devhost {

class StepContext;
struct StepArgument;

enum class StepArgKind {
  kText,           // a text: escapes and {name}
  kExpected,       // an expected text: also {?name}, which captures
  kMessageId,      // a text, or "-" for the next generated id (msg-1, msg-2, …)
  kName,           // the name of a value (let)
  kDuration,       // 500ms, 2s, 1.5min
  kCount,          // a whole number, 0 or more
  kNumber,         // a whole number
  kOperation,      // a host operation's name (发送单聊消息)
  kPluginField,    // name, description, version or init
  kCallArguments,  // one expected text per argument of the operation before it
};

enum class StepPlace {
  kAnywhere,
  kScenarioOnly,  // checks host calls in order, which typing by hand cannot keep up with
  kReplOnly,      // waits for a person
};

// Whether the transcript echoes the step itself (its values expanded) before it runs; the
// other steps are shown by what they do (an incoming message, a host call, a note).
enum class StepEcho { kEcho, kShownByItsEffect };

// Inputs leave the export's result for `returned` to read.
enum class StepResult { kNone, kGives, kReads };

inline constexpr size_t kMaxStepArgs = 6;

struct ArgList {
  StepArgKind kinds[kMaxStepArgs] = {};
  size_t count = 0;
  size_t required = 0;  // the arguments after these may be left out
};

template <typename... Kinds>
constexpr ArgList argList(Kinds... kinds) {
  return {{kinds...}, sizeof...(kinds), sizeof...(kinds)};
}

constexpr ArgList optionalAfter(size_t required, ArgList list) {
  list.required = required;
  return list;
}

// Runs a checked step whose texts have their values; false after reporting a mismatch.
using StepAction = bool (*)(StepContext& context, std::span<const StepArgument> args);

struct StepDef {
  std::string_view keyword;  // one word, or two for the host's settings ("host delay")
  ArgList args;
  StepAction run;
  StepPlace place = StepPlace::kAnywhere;
  StepEcho echo = StepEcho::kEcho;
  StepResult result = StepResult::kNone;
  std::string_view usage;  // the keyword with its arguments, as the help shows them
  std::string_view help;   // what the step does, UTF-8
};

// Every step, in the order the help lists them.
std::span<const StepDef> allSteps();

// The step with this keyword; null for none.
const StepDef* findStep(std::string_view keyword);

// True when some step's keyword is this word followed by a second one ("host").
bool opensTwoWordStep(std::string_view word);

// The second words that may follow `word`, separated by ", ", for an error message.
std::string secondWordsAfter(std::string_view word);

}  // namespace corvalin::devhost
