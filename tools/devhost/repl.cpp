#include "devhost/repl.h"

#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/step_syntax.h"
#include "devhost/terminal.h"
#include "devhost/transcript.h"

namespace corvalin::devhost {

namespace {

void showHelp(Transcript& transcript) {
  std::string text = u8"每行一个步骤（与场景文件相同，见 docs/scenarios.md）；消息 ID 写 - 则自动编号。\n";
  size_t count = 0;
  const StepSyntax* steps = allSteps(&count);
  for (size_t i = 0; i < count; ++i) {
    if (std::string_view(steps[i].keyword) == "expect" || std::string_view(steps[i].keyword) == "quiet") continue;
    text += std::string("   ") + steps[i].usage + "\n";
  }
  text += u8"   help                                     本说明\n";
  text += u8"   quit                                     卸载插件并退出\n";
  text += u8"例如：friend 10001 - #设置主人\n";
  transcript.block(text);
}

}  // namespace

int runRepl(ScenarioRunner& runner, Transcript& transcript, bool prompt) {
  transcript.note(u8"repl：输入 help 查看步骤，quit 退出");
  Step start;
  start.keyword = "start";
  runner.runStep("repl", start);
  int lineNumber = 0;
  for (;;) {
    if (prompt) writeOutput("> ");
    const auto line = readInputLine();
    if (!line || *line == "quit" || *line == "exit") break;
    ++lineNumber;
    if (*line == "help") {
      showHelp(transcript);
      continue;
    }
    ParseError error;
    error.line = 0;
    const auto step = parseStep(*line, lineNumber, &error);
    if (!step) {
      if (error.line) transcript.failure("repl:" + std::to_string(error.line) + ": " + error.message);
      continue;
    }
    runner.runStep("repl", *step);
  }
  return 0;
}

}  // namespace corvalin::devhost
