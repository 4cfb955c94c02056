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
#include "monitor/repeat/repeat_sender_pool.h"
#include "monitor/session/forward_queue.h"
#include "monitor/session/session_file.h"
#include "monitor/state/shared_text.h"
#include "monitor/state/timings.h"
#include "monitor/state/worker_slot.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

struct PluginState {
  SharedText dataDirectory;
  SharedText masterId;
  // config.ini, read again only when the file changes.
  SessionFile sessionFile;
  WorkerSlot sessionWorker;
  // When the running SessionExpiryWorker started, on the clock's monotonic time: its session
  // closes a lifetime later.
  os::Mutex sessionStartMutex;
  std::chrono::milliseconds sessionStart GUARDED_BY(sessionStartMutex){0};
  SharedText sessionReplyRef;
  gateway::HostGateway gateway;
  // The ":"-separated parts of the registry entry last read by a one-to-one 回复 or 查询.
  os::Mutex lastReplyEntryMutex;
  std::vector<std::string> lastReplyEntry GUARDED_BY(lastReplyEntryMutex);
  // Counts the registry and writes its next key as one step for all forwards.
  ReplyRegistry replyRegistry;
  // Numbers forwards in the order they come and claims their sends in number order.
  ForwardQueue forwardQueue;
  // The muted sources of 屏蔽.ini, read again only when the file changes.
  MuteList muteList;
  SharedText pluginName;
  SharedText pluginDescription;
  // The version the plugin introduces itself with, for 状态 (versionText is what the host got).
  SharedText pluginVersion;
  WorkerSlot cleanupWorker;
  // The threads that send repetitions; Uninit stops them with the tracked workers.
  RepeatSenderPool repeatSenders;
  // GetPluginVersion hands out a pointer into this text; it stays valid until the next call.
  os::Mutex versionTextMutex;
  std::string versionText GUARDED_BY(versionTextMutex);

  Timings timings;
  // The files, the clock and the random source; the store reads and writes the data files
  // through the same files.
  os::Platform platform = os::systemPlatform();
  datafiles::IniStore* iniStore = &datafiles::systemIniStore();

  datafiles::DataFolder dataFolder() const {
    return datafiles::DataFolder(dataDirectory.get(), *iniStore, platform.files());
  }
  os::Clock& clock() const { return platform.clock(); }

  // Every text the plugin sends goes through it. Sending is no change of the state as its
  // readers see it, and the outbox guards itself: handlers that only read the state send too.
  mutable Outbox outbox{gateway, platform, timings};
};

}  // namespace corvalin::monitor
