// The dev host's command line: options, then a mode (demo, repl, run FILE...).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devhost/runner_options.h"

namespace corvalin::devhost {

struct CommandLine {
  bool help = false;
  std::string mode;                // demo, repl or run
  std::vector<std::string> files;  // run's scenario files
  RunnerOptions options;
  std::string pluginPath;              // UTF-8; empty: the plugin next to this program
  std::string dataFolder;              // UTF-8; empty: the folder of this program
  std::optional<bool> colours;         // nothing: colours only on a terminal
  std::vector<std::string> arguments;  // as given, for a run from the data folder
};

// The whole usage, which --help prints.
extern const char kUsageText[];

// Reads the arguments (UTF-8). False with `error`: one line saying what is wrong.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine* line, std::string* error);

}  // namespace corvalin::devhost
