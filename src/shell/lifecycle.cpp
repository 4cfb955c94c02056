#include "shell/lifecycle.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "datafiles/data_files.h"
#include "monitor/session/monitoring_session.h"
#include "monitor/session/restart_notice.h"
#include "os/platform.h"
#include "shell/plugin_identity.h"

namespace corvalin::shell {

void copyToHostBuffer(char* buffer, const std::string& text) {
  if (!buffer) return;
  const size_t n = std::min<size_t>(text.size() + 1, kHostBufferBytes);
  std::memcpy(buffer, text.c_str(), n);
}

std::string dataDirectoryFor(const std::string& runDirectory, const std::string& pluginName) {
  const std::string sep = os::kPathSeparator;
  return runDirectory + sep + kDataFolderName + sep + pluginName + sep;
}

int initPlugin(monitor::PluginState& state, char* nameBuffer, char* descriptionBuffer, const std::string& table,
               const std::string& runDirectory) {
  state.pluginName.set(kPluginName);
  state.pluginDescription.set(kPluginDescription);
  state.pluginVersion.set(kVersionText);
  state.dataDirectory.set(dataDirectoryFor(runDirectory, state.pluginName.get()));
  copyToHostBuffer(nameBuffer, state.pluginName.get());
  copyToHostBuffer(descriptionBuffer, state.pluginDescription.get());
  return state.gateway.loadTable(table) ? 1 : 0;
}

void enablePlugin(monitor::PluginState& state) {
  const datafiles::DataFolder folder = state.dataFolder();
  // A folder that cannot be made is not reported: every later access then fails quietly.
  std::ignore = folder.create();
  const std::string master = folder.read(datafiles::kMasterIdKey);
  // A master changed in the settings window meanwhile: the session follows, as at a binding.
  const bool changed = !state.masterId.equals("") && !state.masterId.equals(master);
  state.masterId.set(master);
  if (changed) monitor::endSession(state.sessionContext());
  monitor::tellRestartedSession(state.sessionContext());
}

bool uninitPlugin(monitor::PluginState& state) {
  const bool ended = state.stopWorkers();
  const datafiles::DataFolder folder = state.dataFolder();
  std::ignore = folder.remove(datafiles::kRepeatFile);
  monitor::closeSessionForRestart(state.sessionContext());
  return ended;
}

const char* pluginVersion(monitor::PluginState& state) {
  os::MutexLock lock(state.versionTextMutex);
  state.versionText = kVersionText;
  return state.versionText.c_str();
}

}  // namespace corvalin::shell
