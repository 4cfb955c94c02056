#include "devhost/command_line.h"

#include <cstdlib>

#include "devhost/host_operations.h"
#include "devhost/scenario.h"
#include "os/codec.h"

namespace corvalin::devhost {

// UTF-8 for the terminal, as the folder's name shows.
const char kUsageText[] =
    u8"usage: corvalin-devhost [options] demo | repl | run FILE...\n"
    "  demo          the built-in walkthrough of every feature\n"
    "  repl          type messages and events as any sender in any chat (\"help\" lists the steps)\n"
    "  run FILE...   scenario files with expectations, each checked whole before any runs;\n"
    "                exit code 1 on the first mismatch, 2 for a wrong file or command line\n"
    "options:\n"
    "  --plugin PATH              the plugin to load (default: the one next to this program)\n"
    "  --data DIR                 run as a host whose folder is DIR: the plugin's data goes to\n"
    "                             DIR/插件数据/Corvalin/ (DIR on the same file system as this program)\n"
    "  --rate-limit K             the first K sends answer the platform's rate limit\n"
    "  --rate-limit-for DURATION  every send answers the rate limit for this long from the start\n"
    "  --rate-limit-target ID     every send to ID answers the rate limit (repeatable)\n"
    "  --delay DURATION           every host function takes this long (e.g. 200ms)\n"
    "  --without OPERATION        leave a host operation out of the function table (repeatable)\n"
    "  --timeout DURATION         how long an expectation waits for what it expects (default 5s)\n"
    "  --keep-data                keep the data folder instead of starting each run with an empty one\n"
    "  --color | --no-color       colours in the transcript (default: only on a terminal)\n"
    "  --help                     this text\n"
    "Scenario steps and options are described in docs/scenarios.md.\n";

namespace {

bool readCount(const std::string& text, int* count) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 0) return false;
  *count = static_cast<int>(value);
  return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine* line, std::string* error) {
  line->arguments = args;
  HostBehaviour& behaviour = line->options.behaviour;
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      line->help = true;
      return true;
    }
    if (option == "--keep-data") {
      line->options.keepData = true;
      continue;
    }
    if (option == "--color" || option == "--no-color") {
      line->colours = option == "--color";
      continue;
    }
    const bool takesValue = option == "--plugin" || option == "--data" || option == "--rate-limit" ||
                            option == "--rate-limit-for" || option == "--rate-limit-target" || option == "--delay" ||
                            option == "--without" || option == "--timeout";
    if (!takesValue) {
      *error = "unknown option " + option;
      return false;
    }
    if (i + 1 == args.size()) {
      *error = option + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    bool good = true;
    if (option == "--plugin") {
      line->pluginPath = value;
    } else if (option == "--data") {
      line->dataFolder = value;
    } else if (option == "--rate-limit") {
      good = readCount(value, &behaviour.rateLimit.firstSends);
    } else if (option == "--rate-limit-for") {
      good = parseDuration(value, &behaviour.rateLimit.period);
    } else if (option == "--rate-limit-target") {
      behaviour.rateLimit.targets.insert(os::cp936FromUtf8(value));
    } else if (option == "--delay") {
      good = parseDuration(value, &behaviour.delay);
    } else if (option == "--timeout") {
      good = parseDuration(value, &line->options.timeout);
    } else if (const auto operation = operationIndex(os::cp936FromUtf8(value))) {
      behaviour.unavailable.insert(*operation);
    } else {
      *error = "--without: no host operation named " + value;
      return false;
    }
    if (!good) {
      *error = option + ": \"" + value + "\" is no " + (option == "--rate-limit" ? "count" : "duration (500ms, 2s)");
      return false;
    }
  }
  if (i == args.size()) {
    *error = "no mode given (demo, repl or run FILE...)";
    return false;
  }
  line->mode = args[i++];
  line->files.assign(args.begin() + static_cast<long>(i), args.end());
  if (line->mode != "demo" && line->mode != "repl" && line->mode != "run") {
    *error = "unknown mode " + line->mode + " (demo, repl or run FILE...)";
    return false;
  }
  if (line->mode == "run" && line->files.empty()) {
    *error = "run needs scenario files";
    return false;
  }
  if (line->mode != "run" && !line->files.empty()) {
    *error = line->mode + " takes no files";
    return false;
  }
  return true;
}

}  // namespace corvalin::devhost
