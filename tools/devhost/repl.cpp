/*
 * Reads lines until quit, exit or the end of the input, and passes each through one StepChecker to
 * the runner. The checker lives as long as the loop, so a name set on one line is known on the
 * later ones. A wrong line is reported to the transcript and the loop goes on.
 */
#include "devhost/repl.h"

#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/step_table.h"
#include "devhost/terminal.h"
#include "devhost/transcript.h"

namespace corvalin::devhost {

namespace {

constexpr size_t kUsageColumn = 44;

std::string helpLine(std::string_view usage, std::string_view help) {
  std::string line = "   " + std::string(usage);
  // Pads the usage to 44 bytes so that the help texts line up: a usage of 10 gets 34 spaces, and
  // one of 44 or more gets a single space.
  line.append(usage.size() < kUsageColumn ? kUsageColumn - usage.size() : 1, ' ');
  return line + std::string(help) + "\n";
}

void showHelp(Transcript& transcript) {
  std::string text = u8"每行一个步骤（与场景文件相同，见 docs/scenarios.md）；消息 ID 写 - 则自动编号。\n";
  for (const StepDef& step : allSteps()) {
    if (step.place != StepPlace::kScenarioOnly) text += helpLine(step.usage, step.help);
  }
  text += helpLine("help", u8"本说明");
  text += helpLine("quit", u8"卸载插件并退出");
  text += u8"例如：friend 10001 - #设置主人\n";
  transcript.block(text);
}

}  // namespace

int runRepl(ScenarioRunner& runner, Transcript& transcript, bool prompt) {
  transcript.note(u8"repl：输入 help 查看步骤，quit 退出");
  StepChecker checker(true);
  std::optional<ScenarioError> error;
  if (const auto start = checker.check("start", 0, &error)) runner.runStep("repl", *start);
  int lineNumber = 0;
  for (;;) {
    if (prompt) writeOutput("> ");
    const auto line = readInputLine();
    if (!line || *line == "quit" || *line == "exit") break;
    // Counted before help is handled, so help, blank and comment lines also advance the number
    // shown in errors.
    ++lineNumber;
    if (*line == "help") {
      showHelp(transcript);
      continue;
    }
    error.reset();
    // No step and no error means a blank line or a comment, which passes silently.
    if (const auto step = checker.check(*line, lineNumber, &error)) {
      runner.runStep("repl", *step);
    } else if (error) {
      transcript.failure("repl:" + std::to_string(error->line) + ": " + error->message);
    }
  }
  return 0;
}

}  // namespace corvalin::devhost
