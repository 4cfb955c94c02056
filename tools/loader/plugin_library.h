// Loads the plugin the way a host does: by file, then each of the ten exports by name.
// Used by the dev host and by the tests that drive the real library.
#pragma once

#include <memory>
#include <string>

#include "shell/plugin_abi.h"

namespace corvalin::loader {

struct PluginExports {
  abi::InitFn Init = nullptr;
  abi::VoidFn Uninit = nullptr;
  abi::VoidFn Setting = nullptr;
  abi::VoidFn Enable = nullptr;
  abi::VoidFn Disable = nullptr;
  abi::VersionFn GetPluginVersion = nullptr;
  abi::GroupMsgFn onGroupMsg = nullptr;
  abi::FriendMsgFn onFriendMsg = nullptr;
  abi::EventMsgFn onEventMsg = nullptr;
  abi::GuildMsgFn onGuildMsg = nullptr;
};

class PluginLibrary {
 public:
  // The plugin's file name on this platform: Corvalin.dll or libcorvalin.so.
  static const char* fileName();

  // Loads the library and resolves all ten exports; null (with `error` set) when the file
  // cannot be loaded or an export is missing.
  static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string* error = nullptr);

  ~PluginLibrary();  // unloads
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const PluginExports& exports() const { return exports_; }

 private:
  explicit PluginLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;

  void* handle_;
  PluginExports exports_;
};

}  // namespace corvalin::loader
