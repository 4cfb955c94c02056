#include "devhost/data_folder_view.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "datafiles/ini_store.h"
#include "os/codec.h"
#include "os/platform.h"
#include "shell/plugin_identity.h"

namespace corvalin::devhost {

namespace {

// The platform's own form of a plugin path: UTF-16 on Windows, UTF-8 on Linux.
std::filesystem::path nativePath(const std::string& cp936) { return std::filesystem::path(os::toWide(cp936)); }

}  // namespace

DataFolderView::DataFolderView(const std::string& pluginName) {
  const std::string sep = os::kPathSeparator;
  directory_ = os::systemFileSystem().executableFolder() + sep + shell::kDataFolderName + sep + pluginName + sep;
}

void DataFolderView::wipe() const {
  std::error_code ignored;
  std::filesystem::remove_all(nativePath(directory_), ignored);
}

std::vector<std::string> DataFolderView::files() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(nativePath(directory_), error)) {
    names.push_back(os::fromWide(entry.path().filename().u16string()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool DataFolderView::exists(const std::string& file) const { return os::systemFileSystem().exists(directory_ + file); }

std::string DataFolderView::read(const std::string& file, const std::string& section, const std::string& key) const {
  return datafiles::systemIniStore().read(directory_ + file, section, key);
}

bool DataFolderView::write(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value) const {
  return os::systemFileSystem().makeFolders(directory_) &&
         datafiles::systemIniStore().write(directory_ + file, section, key, value);
}

std::string DataFolderView::content(const std::string& file) const {
  return os::systemFileSystem().read(directory_ + file).value_or("");
}

}  // namespace corvalin::devhost
