// --data DIR: the plugin takes its data folder from the folder of the host's executable
// (natively /proc/self/exe, on Windows GetModuleFileName) and is not to be told otherwise.
// So the dev host gives its own program a second name in DIR, a hard link (no copy), and
// runs it from there, loading the plugin from where it lies. A symbolic link would not do
// natively: Linux reports the file that it points to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvalin::devhost {

// True when this process runs from `folder` already.
bool runsFromFolder(const std::filesystem::path& folder);

// Links this program into `folder` (made if missing) and runs it from there with `args`:
// its exit code, or -1 with `error` (UTF-8) when the link or the start failed.
int runFromFolder(const std::filesystem::path& folder, const std::vector<std::string>& args, std::string* error);

}  // namespace corvalin::devhost
