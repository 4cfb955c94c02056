#include "reliability/plugin_under_test.h"

#include "os/platform.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace corvalin::testing {

std::unique_ptr<loader::PluginLibrary> loadEnabledPlugin(std::string* error, const std::string& table,
                                                         const std::string& file) {
  auto plugin = loader::PluginLibrary::load(
      file.empty() ? executableFolder() + os::kPathSeparator + loader::PluginLibrary::fileName() : file, error);
  if (!plugin) return nullptr;
  char name[256] = {};
  char description[256] = {};
  const std::string text = table.empty() ? FakeHost::instance().tableText() : table;
  if (plugin->exports().Init(name, description, text.c_str()) != 1) {
    if (error) *error = "Init rejected the host function table";
    return nullptr;
  }
  plugin->exports().Enable();
  return plugin;
}

}  // namespace corvalin::testing
