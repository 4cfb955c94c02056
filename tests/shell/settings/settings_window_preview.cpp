// Shows the real plugin's settings window for a screenshot: loads the plugin as a host does,
// opens the window, types an example id and opens the list so that every text is on screen,
// prints "ready", and closes the window when a line (or the end) arrives on its input.
// Writes nothing: no button is clicked and no item chosen.
#include <cstdio>
#include <iostream>
#include <string>

#include "loader/plugin_library.h"
#include "shell/settings/window_driver.h"
#include "support/temp_folder.h"

int main() {
  using namespace corvalin;
  using namespace std::chrono_literals;
  std::string error;
  auto library =
      loader::PluginLibrary::load(testing::executableFolder() + "\\" + loader::PluginLibrary::fileName(), &error);
  if (!library) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  testing::HostThread host;
  auto setting = host.run([&] {
    char name[256], description[256];
    library->exports().Init(name, description, "{}");
    library->exports().Setting();
  });
  HWND window = testing::waitForWindowOf(host.id(), 30s);
  if (!window) {
    testing::finishWithin(setting, 10s, "Setting without a window");
    std::fprintf(stderr, "no settings window\n");
    return 1;
  }
  const auto controls = testing::childrenOf(window);
  if (controls.size() != 5) {
    std::fprintf(stderr, "the window has %zu controls, not 5\n", controls.size());
  } else {
    SetForegroundWindow(window);
    testing::typeInto(controls[1], u"1234567890");
    SendMessageW(controls[4], CB_SHOWDROPDOWN, TRUE, 0);
  }
  std::puts("ready");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  testing::closeWindow(window);
  testing::finishWithin(setting, 10s, "Setting after its window was closed");
  return controls.size() == 5 ? 0 : 1;
}
