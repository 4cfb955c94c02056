#include "shell/settings_window_console.h"

#include <string>
#include <string_view>

#include "os/codec.h"
#include "shell/settings_window.h"

namespace corvalin::shell {

namespace {

constexpr std::string_view kEditCommand = "edit";

void showForm(std::ostream& out, const std::string& button) {
  out << os::utf8FromCp936(kMasterLabelText) << "\n  edit TEXT\n  " << button << " | set\n"
      << os::utf8FromCp936(kTriggerLabelText) << "\n";
  for (size_t i = 0; i < kTriggerModeCount; ++i) {
    out << "  " << i + 1 << "  " << os::utf8FromCp936(kTriggerModes[i]) << "\n";
  }
  out << "close\n";
}

// The item a command chooses: "1" or "2" (one based); the list's size when it chooses none.
size_t chosenItem(std::string_view command) {
  if (command.size() != 1 || command[0] < '1') return kTriggerModeCount;
  return static_cast<size_t>(command[0] - '1');
}

}  // namespace

void runSettingsConsole(const datafiles::DataFolder& folder, std::istream& in, std::ostream& out) {
  const std::string button = os::utf8FromCp936(kSaveButtonText);
  showForm(out, button);
  std::string editBox;  // UTF-8, as typed
  std::string line;
  while (out << "> " << std::flush, std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view command = line;
    if (command == "close") break;
    if (command == kEditCommand) {
      editBox.clear();
    } else if (command.starts_with(kEditCommand) && command[kEditCommand.size()] == ' ') {
      editBox = command.substr(kEditCommand.size() + 1);
    } else if (command == button || command == "set") {
      saveMasterId(folder, os::cp936FromUtf8(editBox));
    } else if (const size_t item = chosenItem(command); item < kTriggerModeCount) {
      saveTriggerMode(folder, item);
    } else {
      out << "? edit TEXT | set | 1 | 2 | close\n";
    }
  }
  out << "\n";
}

}  // namespace corvalin::shell
