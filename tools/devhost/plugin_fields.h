// What the plugin told the host at its start, by the names the `plugin` step uses: the texts
// Init wrote into the two buffers, GetPluginVersion's text, and Init's result.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace corvalin::devhost {

class PluginDriver;

struct PluginField {
  std::string_view name;
  std::string (*read)(const PluginDriver& plugin);  // code page 936
};

std::span<const PluginField> pluginFields();

// The names, separated by ", ", for an error message.
std::string pluginFieldNames();

}  // namespace corvalin::devhost
