#include <iostream>

#include "shell/settings_window.h"
#include "shell/settings_window_console.h"

namespace corvalin::shell {

// Without a window system the host's terminal carries the form.
void showSettingsWindow(const datafiles::DataFolder& folder) { runSettingsConsole(folder, std::cin, std::cout); }

}  // namespace corvalin::shell
