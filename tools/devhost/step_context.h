// What a step's action works with: the plugin, the host and its calls, the data folder, the
// transcript, the values named so far and the last input's result; and the ways a step
// reports a mismatch, under the file and line it came from.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "devhost/host_call.h"
#include "devhost/runner_options.h"
#include "devhost/scenario.h"
#include "devhost/text_pattern.h"

namespace corvalin::devhost {

class DataFolderView;
class DevHost;
class PluginDriver;
class Transcript;

class StepContext {
 public:
  StepContext(PluginDriver& plugin, DevHost& host, Transcript& transcript, const DataFolderView& data,
              const RunnerOptions& options, HostCallQueue& calls);

  PluginDriver& plugin;
  DevHost& host;
  Transcript& transcript;
  const DataFolderView& data;
  const RunnerOptions& options;
  HostCallQueue& calls;
  CapturedValues values;
  int lastResult = 0;

  // The step about to run, and the file (or "repl") it comes from.
  void begin(const std::string& source, const Step& step);

  // Reports "source:line: keyword: message"; always false, so that an action can return it.
  bool fail(const std::string& message);

  // Loads the plugin (Init, Enable) unless it is loaded.
  bool ensureStarted();

  // Compares a received text with the expected one and reports a mismatch as `what`, with
  // the bytes where they part. The captures of a match go to `captured`.
  bool matches(const std::string& what, const TextPattern& expected, std::string_view received,
               CapturedValues* captured);

  // Names the captured values for the steps after this one.
  void keep(const CapturedValues& captured);

  // Asks `holds` again and again until it says yes or the timeout has passed; its last answer.
  bool waitUntil(const std::function<bool()>& holds) const;

 private:
  std::string source_;
  const Step* step_ = nullptr;
};

// A host call as a report shows it: the operation and its arguments.
std::string describeCall(const HostCall& call);

// A duration as the reports write it.
std::string milliseconds(std::chrono::milliseconds duration);

// The received bytes after the point where they left the expected ones, for a report.
std::string mismatchReport(const std::string& expected, std::string_view received, const Mismatch& mismatch);

}  // namespace corvalin::devhost
