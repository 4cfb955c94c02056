// Runs scenario steps against the plugin through the dev host: inputs go to the plugin's
// exports, expectations are checked against the host calls in the order they happened,
// against the data files and against what the plugin told the host. The first mismatch
// stops the run with a report of expected and received bytes.
#pragma once

#include <chrono>
#include <string>

#include "devhost/dev_host.h"
#include "devhost/host_call.h"
#include "devhost/scenario.h"
#include "devhost/text_pattern.h"

namespace corvalin::devhost {

class DataFolderView;
class PluginDriver;
class Transcript;

struct RunnerOptions {
  std::chrono::milliseconds timeout{5000};  // how long an expectation waits for the host call
  std::chrono::milliseconds settle{300};    // how long the end of a scenario waits for stray calls
  bool interactive = false;                 // the repl: no expectations on host calls, settings allowed
  HostBehaviour behaviour;                  // the host's behaviour at the start of each scenario
  bool keepData = false;                    // keep the data folder between scenarios
};

class ScenarioRunner {
 public:
  ScenarioRunner(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
                 RunnerOptions options);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // A fresh host and data folder, every step, then a check for stray host calls; the plugin
  // is stopped at the end. False on the first mismatch or error, which is reported.
  bool run(const Scenario& scenario);

  // One step, reported under `source` (a file name, or "repl").
  bool runStep(const std::string& source, const Step& step);

 private:
  bool fail(const Step& step, const std::string& message);
  bool ensureStarted(const Step& step);
  bool literal(const Step& step, size_t arg, std::string* cp936);
  bool matches(const Step& step, const std::string& what, size_t arg, const std::string& received,
               CapturedValues* captured);
  bool messageId(const Step& step, size_t arg, std::string* cp936);

  bool expectCall(const Step& step);
  bool expectQuiet(const Step& step);
  bool configureHost(const Step& step);
  bool showFiles(const Step& step);

  PluginDriver& plugin_;
  DevHost& host_;
  Transcript& transcript_;
  const DataFolderView& data_;
  RunnerOptions options_;
  HostCallQueue queue_;
  CapturedValues values_;
  std::string source_;
  int lastResult_ = 0;
  bool haveResult_ = false;
  unsigned autoId_ = 0;
};

}  // namespace corvalin::devhost
