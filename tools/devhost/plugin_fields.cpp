/*
 * Keeps one constant table that pairs each field's name with a captureless lambda reading its text
 * from the driver; both functions work from that table, so a new row reaches the span and the list
 * of names together.
 */
#include "devhost/plugin_fields.h"

#include "devhost/plugin_driver.h"

namespace corvalin::devhost {

namespace {

constexpr PluginField kFields[] = {
    {"name", [](const PluginDriver& p) { return p.name(); }},
    {"description", [](const PluginDriver& p) { return p.description(); }},
    {"version", [](const PluginDriver& p) { return p.version(); }},
    {"init", [](const PluginDriver& p) { return std::to_string(p.initResult()); }},
};

}  // namespace

std::span<const PluginField> pluginFields() { return kFields; }

std::string pluginFieldNames() {
  std::string names;
  for (const PluginField& field : kFields) names += (names.empty() ? "" : ", ") + std::string(field.name);
  return names;
}

}  // namespace corvalin::devhost
