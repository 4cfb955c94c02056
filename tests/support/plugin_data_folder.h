// The data folder of the real plugin loaded from the test's own folder, as a host loads it:
// <test folder>/插件数据/Corvalin/.
#pragma once

#include <string>

namespace corvalin::testing {

// The folder, ending with the separator.
std::string pluginDataFolder();

// A fresh data folder holding 主人.ini with this master; false when it could not be written.
bool preparePluginDataFolder(const std::string& masterId);

}  // namespace corvalin::testing
