// One forward through the real plugin, as a host drives it: the plugin library next to this
// program, a bound master with an open one-to-one session, a registry of a chosen size, and
// a group message that is no command. Measured from the export's entry to the host's send.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "loader/plugin_library.h"

namespace corvalin::bench {

class ForwardScenario {
 public:
  // Loads the plugin, binds the master and opens the session; null with `error` set on failure.
  static std::unique_ptr<ForwardScenario> start(std::string* error);
  ~ForwardScenario();  // Uninit, unload, and the data folder removed

  // Makes the registry hold exactly `size` entries, as forwards would have written them.
  void resetRegistry(int size);

  // The forward's floor: a file beside the registry, of the same size, to which appendOnce()
  // adds the line that a forward adds to the registry, with the system's own calls.
  void resetAppendPeer(int size);
  void appendOnce();

  // Makes 屏蔽.ini name `count` muted groups (never the one whose messages are forwarded), as
  // 屏蔽 would have written them; 0 removes the file.
  void setMutedGroups(int count);

  // One group message forwarded into the session; host threads may call it side by side.
  void forwardOnce();

  // The sends the host received; a forward that did not reach the host is a failed run.
  static long sends();
  // Waits until the host has received `count` sends in all; false when `timeout` passed first.
  static bool awaitSends(long count, std::chrono::seconds timeout);

 private:
  explicit ForwardScenario(std::unique_ptr<loader::PluginLibrary> plugin) : plugin_(std::move(plugin)) {}

  std::unique_ptr<loader::PluginLibrary> plugin_;
  std::atomic<long> next_{0};
  int appendPeerKeys_ = 0;
  std::string appendPeerPath_;  // as the system names it
};

// The registry sizes measured, the number of forwards between two resets of the registry
// (so that its size stays within 1% of the measured one, or 100 entries above it).
inline constexpr int kRegistrySizes[] = {10, 1000, 10000, 100000};
inline constexpr int kForwardsPerReset = 100;

// The muted groups measured against none, at the smallest registry.
inline constexpr int kMutedGroups = 1000;
inline constexpr int kMutedRegistrySize = 10;

// Prints "figure forward_time_us muted_<count> <t>" for none and kMutedGroups, and their ratio.
void printMutedFigures(double noneUs, double mutedUs);

// Prints "figure forward_time_us registry_<size> <t>" for each size, the same for the first
// forward after the file changed (which reads it once), and the ratio of the largest size
// to the smallest.
void printForwardFigures(const std::map<int, double>& forwardUs, const std::map<int, double>& firstForwardUs);

}  // namespace corvalin::bench
