/*
 * Plays scenarios against the plugin. run() resets the plugin, the host, the call queue and the
 * named values, then hands each step to runStep(), which binds the step's texts, echoes it if its
 * table entry says so, and calls its action. The steps share one context, so a value named by one
 * step can be used by a later one. The first step that fails ends the run, and a host call left
 * over after the last step fails it too.
 */
#include "devhost/scenario_runner.h"

#include "devhost/data_folder_view.h"
#include "devhost/dev_host.h"
#include "devhost/plugin_driver.h"
#include "devhost/transcript.h"

namespace corvalin::devhost {

namespace {

// A text as a step would write it: bare when that reads back the same, quoted otherwise.
std::string echoText(const TextPattern& pattern) {
  const std::string shown = pattern.display();
  const std::string inner = shown.substr(1, shown.size() - 2);
  // A space, tab, quote or backslash keeps the quotes, and so does an empty text, which would
  // otherwise vanish from the line: abc is echoed bare, "a b" stays quoted.
  const bool bare = !inner.empty() && inner.find_first_of(" \t\"\\") == std::string::npos;
  return bare ? inner : shown;
}

}  // namespace

std::string echoOf(const Step& step, const std::vector<StepArgument>& bound) {
  std::string line(step.def->keyword);
  for (const StepArgument& arg : bound) line += " " + (isTextKind(arg.kind) ? echoText(arg.pattern) : arg.raw);
  return line;
}

// context_ holds references to options_ and queue_, so both must stay declared before it in the
// class.
ScenarioRunner::ScenarioRunner(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
                               RunnerOptions options)
    : plugin_(plugin),
      host_(host),
      transcript_(transcript),
      data_(data),
      options_(std::move(options)),
      context_(plugin, host, transcript, data, options_, queue_) {
  if (!options_.interactive) host_.recordInto(&queue_);
}

// The queue dies with this object, so the host must let go of its address first.
ScenarioRunner::~ScenarioRunner() { host_.recordInto(nullptr); }

bool ScenarioRunner::run(const Scenario& scenario) {
  // The plugin is stopped before anything is cleared, so that one loaded by an earlier run does
  // not carry on into this one.
  plugin_.stop();
  if (!options_.keepData) data_.wipe();
  host_.setBehaviour(options_.behaviour);
  queue_.clear();
  context_.values.clear();
  transcript_.note(u8"场景 " + scenario.name);
  for (const Step& step : scenario.steps) {
    if (!runStep(scenario.name, step)) {
      plugin_.stop();
      return false;
    }
  }
  // Whatever the plugin still sends after the last step was not expected.
  if (auto stray = queue_.next(options_.settle)) {
    // A scenario without steps has no last line to name, so the report says 0.
    const int line = scenario.steps.empty() ? 0 : scenario.steps.back().line;
    transcript_.failure(scenario.name + ":" + std::to_string(line) + u8": 场景结束后仍有未预期的主机调用：" +
                        describeCall(*stray));
    plugin_.stop();
    return false;
  }
  // Stopped after the stray check, so that calls made while unloading are not taken for stray
  // ones.
  plugin_.stop();
  transcript_.success(scenario.name + u8"：" + std::to_string(scenario.steps.size()) + u8" 步全部通过");
  return true;
}

bool ScenarioRunner::runStep(const std::string& source, const Step& step) {
  // Must come before bind(), which reports through context_.fail() and needs the source and the
  // line.
  context_.begin(source, step);
  std::vector<StepArgument> bound;
  if (!bind(step, &bound)) return false;
  if (step.def->echo == StepEcho::kEcho) transcript_.step(echoOf(step, bound));
  return step.def->run(context_, bound);
}

bool ScenarioRunner::bind(const Step& step, std::vector<StepArgument>* bound) {
  *bound = step.args;
  // Works on the copy, so the step keeps its references and can be run again with other values.
  for (StepArgument& arg : *bound) {
    if (!isTextKind(arg.kind)) continue;
    std::string error;
    // The counter goes up before use, so the first id is msg-1. run() does not reset it, so ids
    // continue from one scenario to the next.
    const bool ok = arg.generatedId ? TextPattern::parse("msg-" + std::to_string(++generatedIds_), &arg.pattern, &error)
                                    : arg.pattern.bind(context_.values, &arg.pattern, &error);
    if (!ok) return context_.fail(error);
  }
  return true;
}

}  // namespace corvalin::devhost
