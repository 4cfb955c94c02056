// Runs checked scenario steps against the plugin through the dev host: each step's texts
// get their values, the step is echoed with them where it shows nothing else, and its
// action from the step table runs. The first mismatch stops a scenario with a report of
// the expected and the received bytes.
#pragma once

#include <string>
#include <vector>

#include "devhost/host_call.h"
#include "devhost/runner_options.h"
#include "devhost/scenario.h"
#include "devhost/step_context.h"

namespace corvalin::devhost {

class DataFolderView;
class DevHost;
class PluginDriver;
class Transcript;

class ScenarioRunner {
 public:
  ScenarioRunner(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
                 RunnerOptions options);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // A fresh host and data folder, every step, then a check for stray host calls; the plugin
  // is stopped at the end. False on the first mismatch, which is reported.
  bool run(const Scenario& scenario);

  // One step, reported under `source` (a file name, or "repl").
  bool runStep(const std::string& source, const Step& step);

 private:
  // The step's arguments with their values; false (reported) for a name without a value.
  bool bind(const Step& step, std::vector<StepArgument>* bound);

  PluginDriver& plugin_;
  DevHost& host_;
  Transcript& transcript_;
  const DataFolderView& data_;
  RunnerOptions options_;
  HostCallQueue queue_;
  StepContext context_;
  unsigned generatedIds_ = 0;
};

// A step as the transcript echoes it: its keyword and its arguments with their values.
std::string echoOf(const Step& step, const std::vector<StepArgument>& bound);

}  // namespace corvalin::devhost
