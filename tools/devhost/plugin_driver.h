// Drives the plugin as a host does: loads it through its exports, calls Init with two
// 256-byte buffers and the function table, then Enable; hands it messages and events, and
// calls Uninit before unloading it. Every input is shown in the transcript first.
#pragma once

#include <memory>
#include <string>

#include "loader/plugin_library.h"

namespace corvalin::devhost {

class DevHost;
class Transcript;

class PluginDriver {
 public:
  PluginDriver(std::string pluginPath, DevHost& host, Transcript& transcript);
  ~PluginDriver();  // stops a started plugin

  // Load, Init, Enable. False (with `error`) when the library or an export is missing.
  bool start(std::string* error);
  // Uninit, then unload.
  void stop();
  bool started() const { return library_ != nullptr; }

  // Texts are code page 936; each returns what the export returned.
  int friendMessage(const std::string& sender, const std::string& messageId, const std::string& text);
  int groupMessage(const std::string& group, const std::string& sender, const std::string& messageId,
                   const std::string& text);
  int guildMessage(const std::string& channel, const std::string& sender, const std::string& messageId,
                   const std::string& text);
  int event(const std::string& type, const std::string& group, const std::string& operatorId,
            const std::string& eventId, const std::string& buttonData, const std::string& json);
  void enable();
  void disable();
  void setting();

  // What the last start saw: the texts Init wrote into the buffers (code page 936, empty
  // when a buffer holds no NUL), Init's result, and GetPluginVersion's text.
  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }
  const std::string& version() const { return version_; }
  int initResult() const { return initResult_; }

 private:
  const loader::PluginExports& exports() const { return library_->exports(); }

  std::string pluginPath_;
  DevHost& host_;
  Transcript& transcript_;
  std::unique_ptr<loader::PluginLibrary> library_;
  std::string name_, description_, version_;
  int initResult_ = 0;
};

}  // namespace corvalin::devhost
