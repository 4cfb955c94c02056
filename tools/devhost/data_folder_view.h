// The host's side of the plugin's data folder: the folder the plugin derives from the host's
// executable ("插件数据" and the plugin name below it), read with the platform's INI rules.
#pragma once

#include <string>
#include <vector>

namespace corvalin::devhost {

class DataFolderView {
 public:
  // The data folder of a plugin named `pluginName` (code page 936) loaded by this process.
  explicit DataFolderView(const std::string& pluginName);

  const std::string& directory() const { return directory_; }  // code page 936, with its separator

  // Removes the folder and everything in it, so that a run starts as on a new host.
  void wipe() const;
  // The names of the files in the folder (code page 936), sorted.
  std::vector<std::string> files() const;
  bool exists(const std::string& file) const;
  std::string read(const std::string& file, const std::string& section, const std::string& key) const;
  // Writes one key as an operator editing the file would, creating the folder if needed.
  bool write(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) const;
  // The file's bytes; empty when it cannot be read.
  std::string content(const std::string& file) const;

 private:
  std::string directory_;
};

}  // namespace corvalin::devhost
