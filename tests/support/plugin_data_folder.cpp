#include "support/plugin_data_folder.h"

#include "os/platform.h"
#include "shell/plugin_identity.h"
#include "support/temp_folder.h"

namespace corvalin::testing {

std::string pluginDataFolder() {
  const std::string sep = os::kPathSeparator;
  return executableFolder() + sep + shell::kDataFolderName + sep + shell::kPluginName + sep;
}

bool preparePluginDataFolder(const std::string& masterId) {
  removeTree(pluginDataFolder());
  return os::systemFileSystem().makeFolders(pluginDataFolder()) &&
         os::systemFileSystem().write(pluginDataFolder() + "主人.ini", "[主人]\r\n主人=" + masterId + "\r\n");
}

}  // namespace corvalin::testing
