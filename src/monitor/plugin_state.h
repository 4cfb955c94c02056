// The message monitor: everything the plugin does with incoming messages and events, its
// workers and text helpers. Uses the gateway, the data files and the script helpers.
//
// This header: `PluginState`, the record that the shell holds once. It owns the features and
// stands at the top of the monitor: each feature folder receives only the narrow services it
// uses (its context, built here), never the state, and no include runs back up. Tests build
// their own state on a temp folder with a fake host.
#pragma once

#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "gateway/host_gateway.h"
#include "monitor/commands/master_binding.h"
#include "monitor/commands/status_command.h"
#include "monitor/delivery/outbox.h"
#include "monitor/events/event_handler.h"
#include "monitor/mute/mute_commands.h"
#include "monitor/mute/mute_list.h"
#include "monitor/registry/last_reply_entry.h"
#include "monitor/registry/registry_commands.h"
#include "monitor/registry/reply_registry.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/forwarding.h"
#include "monitor/session/session_context.h"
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
  LastReplyEntry lastReplyEntry;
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
  // No thread of any worker is left, also none that a stop from its own work let go.
  bool workersGone() const;
  // True on the thread of one of the workers (inside a host call the plugin makes there).
  bool onWorkerThread() const;

  // The services of each feature.
  SessionContext sessionContext();
  ForwardContext forwardContext();
  RegistryContext registryContext();
  MuteContext muteContext();
  RepeatContext repeatContext();
  BindingContext bindingContext();
  StatusContext statusContext();
  EventContext eventContext();
};

}  // namespace corvalin::monitor
