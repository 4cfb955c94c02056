#include "shell/settings_window.h"

#include <tuple>

namespace corvalin::shell {

void saveMasterId(const datafiles::DataFolder& folder, std::string_view typed) {
  // The window stays as it is when the write fails; the user may try again.
  std::ignore = folder.write(datafiles::kMasterIdKey, typed);
}

void saveTriggerMode(const datafiles::DataFolder& folder, size_t item) {
  if (item >= kTriggerModeCount) return;
  std::ignore = folder.write(datafiles::kTriggerModeKey, kTriggerModes[item]);
}

}  // namespace corvalin::shell
