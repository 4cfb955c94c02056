#include "monitor/trigger_mode.h"

#include "datafiles/data_files.h"
#include "monitor/master_binding.h"

namespace corvalin::monitor {

bool mayUseRepeatCommands(const PluginState& state, std::string_view senderId) {
  const std::string mode = state.dataFolder().read(datafiles::kTriggerModeKey, "所有人触发");
  return mode != "主人触发" || isMaster(state, senderId);
}

}  // namespace corvalin::monitor
