// The message monitor: everything the plugin does with incoming messages and events, its
// workers and text helpers. Uses the gateway, the data files and the script helpers.
//
// This header: `PluginState`, the record that the shell holds once and hands to handlers and
// workers, so that tests build their own on a temp folder with a fake host.
#pragma once

#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "gateway/host_gateway.h"
#include "monitor/delivery/outbox.h"
#include "monitor/mute/mute_list.h"
#include "monitor/registry/reply_registry.h"
#include "monitor/state/shared_text.h"
#include "monitor/state/timings.h"
#include "os/countdown.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

struct PluginState {
  PluginState();
  PluginState(const PluginState&) = delete;
  PluginState& operator=(const PluginState&) = delete;

  Timings timings;
  // The files, the clock and the random source; the store reads and writes the data files
  // through the same files. The workers wait on this clock as it is when they wait.
  os::Platform platform = os::systemPlatform();
  datafiles::IniStore* iniStore = &datafiles::systemIniStore();

  SharedText dataDirectory;
  SharedText masterId;
  // The SessionExpiryWorker: closes the monitoring session at the end of its lifetime.
  os::Countdown sessionExpiry;
  SharedText sessionReplyRef;
  gateway::HostGateway gateway;
  // The ":"-separated parts of the registry entry last read by a one-to-one 回复 or 查询.
  os::Mutex lastReplyEntryMutex;
  std::vector<std::string> lastReplyEntry GUARDED_BY(lastReplyEntryMutex);
  // Counts the registry and writes its next key as one step for all forwards.
  ReplyRegistry replyRegistry;
  // The muted sources of 屏蔽.ini, read again only when the file changes.
  MuteList muteList;
  SharedText pluginName;
  SharedText pluginDescription;
  // The version the plugin introduces itself with, for 状态 (versionText is what the host got).
  SharedText pluginVersion;
  // The RepeatCleanupWorker: forgets the registered callback id.
  os::Countdown repeatCleanup;
  // GetPluginVersion hands out a pointer into this text; it stays valid until the next call.
  os::Mutex versionTextMutex;
  std::string versionText GUARDED_BY(versionTextMutex);

  datafiles::DataFolder dataFolder() const {
    return datafiles::DataFolder(dataDirectory.get(), *iniStore, platform.files());
  }
  os::Clock& clock() const { return platform.clock(); }

  // Every text the plugin sends goes through it. Sending is no change of the state as its
  // readers see it, and the outbox guards itself: handlers that only read the state send too.
  mutable Outbox outbox{gateway, platform, timings};

  // Ends every worker: each is asked to end first, then each is waited for, so that a slow
  // host delays this by about one call. A worker that calls this from inside its own work is
  // not waited for: it ends after the step it is in, and the result is false. The outbox writes
  // its stop line.
  bool stopWorkers();
  // Takes work again after stopWorkers().
  void reopenWorkers();
};

}  // namespace corvalin::monitor
