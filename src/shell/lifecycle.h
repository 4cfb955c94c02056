// The lifecycle exports' work, on a given state, so that tests can drive it on their own.
#pragma once

#include <string>

#include "monitor/plugin_state.h"

namespace corvalin::shell {

// Init: names into the host's buffers (and the version into the state), the data directory
// from the run directory, the host function table to the gateway. Returns the table loading's result, 1 or 0.
int initPlugin(monitor::PluginState& state, char* nameBuffer, char* descriptionBuffer, const std::string& table,
               const std::string& runDirectory);

// Enable: creates the data directory and reads the master's id (an open session of a master
// replaced meanwhile ends); tells the chat of a session that the last Uninit ended.
void enablePlugin(monitor::PluginState& state);

// Uninit: ends the workers, drops the sends still waiting (one line in the host's log counts
// them) and deletes the transient files, keeping a note of an open session for the next
// Enable. False when a worker called it and so could not be waited for (it ends after its
// current call).
bool uninitPlugin(monitor::PluginState& state);

// GetPluginVersion: the version text, valid until the next call.
const char* pluginVersion(monitor::PluginState& state);

// Copies the text and its NUL into a host buffer of 256 bytes, never more (a longer text is
// cut and carries no NUL); bytes behind it are left as they were. A null buffer is skipped.
void copyToHostBuffer(char* buffer, const std::string& text);

// The data directory for a run directory: run + sep + 插件数据 + sep + name + sep.
std::string dataDirectoryFor(const std::string& runDirectory, const std::string& pluginName);

}  // namespace corvalin::shell
