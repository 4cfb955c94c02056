// The settings window: the user types the master's id and chooses who may use the repeat
// commands. Both values go straight into 主人.ini; the window reads nothing and keeps nothing.
// Each platform has its form (a modal window on Windows, a console form elsewhere); this
// header holds what they share: the controls' texts and geometry, and the two actions.
#pragma once

#include <cstddef>
#include <string_view>

#include "datafiles/data_files.h"

namespace corvalin::shell {

// Pixels; a control's position is relative to the window's client area.
struct Geometry {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr Geometry kSettingsWindowGeometry{50, 50, 504, 321};
inline constexpr Geometry kMasterLabelGeometry{16, 8, 80, 24};      // 标签1
inline constexpr Geometry kMasterEditGeometry{16, 40, 344, 48};     // 编辑框1
inline constexpr Geometry kSaveButtonGeometry{376, 48, 80, 32};     // 按钮1
inline constexpr Geometry kTriggerLabelGeometry{16, 96, 80, 24};    // 标签2
inline constexpr Geometry kTriggerComboGeometry{16, 128, 112, 20};  // 组合框1

inline constexpr char kMasterLabelText[] = "设置主人";
inline constexpr char kSaveButtonText[] = "设置";
inline constexpr char kTriggerLabelText[] = "触发模式";
// The trigger modes in the order the list shows them.
inline constexpr const char* kTriggerModes[] = {"所有人触发", "主人触发"};
inline constexpr size_t kTriggerModeCount = sizeof(kTriggerModes) / sizeof(kTriggerModes[0]);

// The button: the edit box's text, exactly as typed (possibly empty), becomes the master's id.
void saveMasterId(const datafiles::DataFolder& folder, std::string_view typed);

// The list: the chosen item's text becomes the trigger mode. An index outside the list
// writes nothing.
void saveTriggerMode(const datafiles::DataFolder& folder, size_t item);

// Opens the platform's form on the calling thread and returns when the user has closed it.
// A write that fails is not reported and leaves the form as it was.
void showSettingsWindow(const datafiles::DataFolder& folder);

}  // namespace corvalin::shell
