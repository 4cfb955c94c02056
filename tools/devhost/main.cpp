// corvalin-devhost: a substitute host for the plugin. Loads Corvalin.dll (Win32, under
// Wine) or libcorvalin.so through its exports, serves the host operations, shows the bot's
// traffic as a chat transcript, and runs the built-in demo, an interactive session or
// scenario files with expectations.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devhost/command_line.h"
#include "devhost/data_folder_view.h"
#include "devhost/demo_scenario.h"
#include "devhost/dev_host.h"
#include "devhost/plugin_driver.h"
#include "devhost/process.h"
#include "devhost/repl.h"
#include "devhost/run_from_folder.h"
#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/terminal.h"
#include "devhost/transcript.h"
#include "loader/plugin_library.h"
#include "shell/plugin_identity.h"

namespace {

using namespace corvalin::devhost;

constexpr int kMismatch = 1;
constexpr int kUsage = 2;

int usageError(const std::string& message) {
  writeError("corvalin-devhost: " + message + " (corvalin-devhost --help shows the usage)\n");
  return kUsage;
}

bool readFile(const std::string& utf8Path, std::string* text) {
  std::ifstream in(pathFromUtf8(utf8Path), std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// The scenarios to run, each checked whole; false after printing every wrong line.
bool loadScenarios(const CommandLine& line, std::vector<Scenario>* scenarios) {
  std::vector<std::pair<std::string, std::string>> sources;  // name, text
  if (line.mode == "demo") sources.emplace_back("demo", kDemoScenario);
  for (const std::string& file : line.files) {
    std::string text;
    if (!readFile(file, &text)) {
      usageError("cannot read " + file);
      return false;
    }
    sources.emplace_back(file, std::move(text));
  }
  bool good = true;
  for (const auto& [name, text] : sources) {
    Scenario scenario;
    std::vector<ScenarioError> errors;
    if (!parseScenario(name, text, &scenario, &errors)) {
      for (const ScenarioError& e : errors) writeError(name + ":" + std::to_string(e.line) + ": " + e.message + "\n");
      good = false;
    }
    scenarios->push_back(std::move(scenario));
  }
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(programArguments(argc, argv), &line, &error)) return usageError(error);
  if (line.help) {
    writeOutput(kUsageText);
    return 0;
  }
  // The plugin it loads by default lies next to it, wherever it runs from.
  const std::filesystem::path plugin = line.pluginPath.empty()
                                           ? programPath().parent_path() / corvalin::loader::PluginLibrary::fileName()
                                           : pathFromUtf8(line.pluginPath);

  std::vector<Scenario> scenarios;
  if (line.mode != "repl" && !loadScenarios(line, &scenarios)) return kUsage;

  if (!line.dataFolder.empty() && !runsFromFolder(pathFromUtf8(line.dataFolder))) {
    std::vector<std::string> args{"--plugin", utf8FromPath(std::filesystem::absolute(plugin))};
    args.insert(args.end(), line.arguments.begin(), line.arguments.end());
    const int code = runFromFolder(pathFromUtf8(line.dataFolder), args, &error);
    if (code >= 0) return code;
    writeError("corvalin-devhost: --data: " + error + "\n");
    return kUsage;
  }

  Transcript transcript(line.colours.value_or(outputIsTerminal()));
  DevHost host(transcript);
  host.setBehaviour(line.options.behaviour);
  PluginDriver driver(plugin.string(), host, transcript);
  const DataFolderView data(corvalin::shell::kPluginName);

  if (line.mode == "repl") {
    line.options.interactive = true;
    ScenarioRunner runner(driver, host, transcript, data, line.options);
    return runRepl(runner, transcript, outputIsTerminal());
  }
  ScenarioRunner runner(driver, host, transcript, data, line.options);
  for (const Scenario& scenario : scenarios) {
    if (!runner.run(scenario)) return kMismatch;
  }
  return 0;
}
