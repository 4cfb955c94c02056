// corvalin-devhost: a substitute host for the plugin. Loads Corvalin.dll (Win32, under
// Wine) or libcorvalin.so through its exports, serves the host operations, shows the bot's
// traffic as a chat transcript, and runs the built-in demo, an interactive session or
// scenario files with expectations.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devhost/data_folder_view.h"
#include "devhost/demo_scenario.h"
#include "devhost/dev_host.h"
#include "devhost/host_operations.h"
#include "devhost/plugin_driver.h"
#include "devhost/repl.h"
#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/terminal.h"
#include "devhost/transcript.h"
#include "loader/plugin_library.h"
#include "os/codec.h"
#include "os/platform.h"
#include "shell/plugin_identity.h"

namespace {

using namespace corvalin::devhost;

constexpr int kMismatch = 1;
constexpr int kUsage = 2;

constexpr char kUsageText[] =
    "usage: corvalin-devhost [options] demo | repl | run FILE...\n"
    "  demo          the built-in walkthrough of every feature\n"
    "  repl          type messages and events as any sender in any chat (\"help\" lists the steps)\n"
    "  run FILE...   scenario files with expectations; exit code 1 on the first mismatch\n"
    "options:\n"
    "  --plugin PATH           the plugin to load (default: the one next to this program)\n"
    "  --rate-limit K          the first K sends answer the platform's rate limit\n"
    "  --delay DURATION        every host function takes this long (e.g. 200ms)\n"
    "  --without OPERATION     leave a host operation out of the function table (repeatable)\n"
    "  --timeout DURATION      how long an expectation waits for a host call (default 5s)\n"
    "  --keep-data             keep the data folder instead of starting each run with an empty one\n"
    "  --color | --no-color    colours in the transcript (default: only on a terminal)\n"
    "Scenario steps and options are described in docs/scenarios.md.\n";

int usage(const std::string& message) {
  if (!message.empty()) writeError("corvalin-devhost: " + message + "\n");
  writeError(kUsageText);
  return kUsage;
}

// The plugin next to this program, as the platform's loader wants the path.
std::string defaultPluginPath() {
  const std::filesystem::path folder(corvalin::os::toWide(corvalin::os::systemFileSystem().executableFolder()));
  return (folder / corvalin::loader::PluginLibrary::fileName()).string();
}

bool readFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  RunnerOptions options;
  std::string pluginPath = defaultPluginPath();
  bool colours = outputIsTerminal();
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& option = args[i];
    const bool hasValue = i + 1 < args.size();
    if (option == "--keep-data") {
      options.keepData = true;
    } else if (option == "--color") {
      colours = true;
    } else if (option == "--no-color") {
      colours = false;
    } else if (!hasValue) {
      return usage(option + " needs a value");
    } else if (option == "--plugin") {
      pluginPath = args[++i];
    } else if (option == "--rate-limit") {
      char* end = nullptr;
      const long count = std::strtol(args[++i].c_str(), &end, 10);
      if (*end || end == args[i].c_str() || count < 0) return usage("--rate-limit needs a count, not " + args[i]);
      options.behaviour.rateLimitedSends = static_cast<int>(count);
    } else if (option == "--delay") {
      if (!parseDuration(args[++i], &options.behaviour.delay)) return usage("bad duration " + args[i]);
    } else if (option == "--timeout") {
      if (!parseDuration(args[++i], &options.timeout)) return usage("bad duration " + args[i]);
    } else if (option == "--without") {
      const auto operation = operationIndex(corvalin::os::cp936FromUtf8(args[++i]));
      if (!operation) return usage("no host operation named " + args[i]);
      options.behaviour.unavailable.insert(*operation);
    } else {
      return usage("unknown option " + option);
    }
  }
  if (i == args.size()) return usage("");
  const std::string mode = args[i++];

  Transcript transcript(colours);
  DevHost host(transcript);
  host.setBehaviour(options.behaviour);
  PluginDriver plugin(pluginPath, host, transcript);
  const DataFolderView data(corvalin::shell::kPluginName);

  if (mode == "repl") {
    options.interactive = true;
    ScenarioRunner runner(plugin, host, transcript, data, options);
    return runRepl(runner, transcript, outputIsTerminal());
  }

  std::vector<Scenario> scenarios;
  if (mode == "demo") {
    Scenario demo;
    ParseError error;
    if (!parseScenario("demo", kDemoScenario, &demo, &error)) {
      return usage("demo:" + std::to_string(error.line) + ": " + error.message);
    }
    scenarios.push_back(std::move(demo));
  } else if (mode == "run") {
    if (i == args.size()) return usage("run needs scenario files");
    for (; i < args.size(); ++i) {
      std::string text;
      if (!readFile(args[i], &text)) return usage("cannot read " + args[i]);
      Scenario scenario;
      ParseError error;
      if (!parseScenario(args[i], text, &scenario, &error)) {
        return usage(args[i] + ":" + std::to_string(error.line) + ": " + error.message);
      }
      scenarios.push_back(std::move(scenario));
    }
  } else {
    return usage("unknown mode " + mode);
  }

  ScenarioRunner runner(plugin, host, transcript, data, options);
  for (const Scenario& scenario : scenarios) {
    if (!runner.run(scenario)) return kMismatch;
  }
  return 0;
}
