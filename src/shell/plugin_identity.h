// The shell: the ten exports, the global `PluginState`, module start-up and teardown, and
// the settings window. The only layer that touches the global instance; uses the monitor.
//
// This header: how the plugin introduces itself to the host. The version text is defined
// here and nowhere else (the build and the release package read it from this line).
#pragma once

namespace corvalin::shell {

inline constexpr char kPluginName[] = "Corvalin";
inline constexpr char kPluginDescription[] = "接收群聊及好友消息并转发到主人";
inline constexpr char kVersionText[] = "1.0.5";
// The folder of the run directory that holds every plugin's data folder.
inline constexpr char kDataFolderName[] = "插件数据";
// Each host buffer for the name and the description holds this many bytes.
inline constexpr unsigned kHostBufferBytes = 256;

}  // namespace corvalin::shell
