#include "shell/settings_window.h"

namespace corvalin::shell {

void saveMasterId(const datafiles::DataFolder& folder, std::string_view typed) {
  folder.write(datafiles::kMasterIdKey, typed);
}

void saveTriggerMode(const datafiles::DataFolder& folder, size_t item) {
  if (item >= kTriggerModeCount) return;
  folder.write(datafiles::kTriggerModeKey, kTriggerModes[item]);
}

}  // namespace corvalin::shell
