#include "datafiles/data_files.h"

namespace corvalin::datafiles {

namespace {

// Values are single-line texts: a line break in outside text (an id, a typed master id) would
// otherwise start a line of its own and could add a key or a whole section to the file.
// Each CR and LF becomes a space, so the value keeps its other bytes and the file its lines.
std::string singleLine(std::string_view value) {
  std::string line(value);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

}  // namespace

std::string DataFolder::read(const IniKey& key, std::string_view fallback) const {
  if (!fixed()) return std::string(fallback);
  return store_->read(pathOf(key.file), key.section, key.key, fallback);
}

std::string DataFolder::read(std::string_view file, std::string_view section, std::string_view key) const {
  if (!fixed()) return {};
  return store_->read(pathOf(file), section, key);
}

bool DataFolder::write(const IniKey& key, std::string_view value) const {
  if (!fixed()) return false;
  return store_->write(pathOf(key.file), key.section, key.key, singleLine(value));
}

bool DataFolder::write(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) const {
  if (!fixed()) return false;
  return store_->write(pathOf(file), section, key, singleLine(value));
}

std::vector<std::string> DataFolder::readEach(std::string_view file, std::string_view section,
                                              const std::vector<std::string>& keys) const {
  if (!fixed()) return std::vector<std::string>(keys.size());
  return store_->readEach(pathOf(file), section, keys);
}

std::vector<std::string> DataFolder::keys(std::string_view file, std::string_view section) const {
  if (!fixed()) return {};
  return store_->keys(pathOf(file), section);
}

bool DataFolder::removeEvery(std::string_view file, std::string_view section, std::string_view key) const {
  if (!fixed()) return false;
  return store_->removeEvery(pathOf(file), section, key);
}

bool DataFolder::exists(std::string_view file) const { return fixed() && files_->exists(pathOf(file)); }

bool DataFolder::remove(std::string_view file) const {
  if (!fixed()) return false;
  const std::string path = pathOf(file);
  return files_->remove(path) || !files_->exists(path);
}

bool DataFolder::hide(std::string_view file) const { return fixed() && files_->hide(pathOf(file)); }

bool DataFolder::create() const { return fixed() && files_->makeFolders(directory_); }

std::optional<std::string> DataFolder::bytes(std::string_view file) const {
  if (!fixed()) return std::nullopt;
  return files_->read(pathOf(file));
}

std::optional<os::FileStamp> DataFolder::stamp(std::string_view file) const {
  if (!fixed()) return std::nullopt;
  return files_->stamp(pathOf(file));
}

FileLook DataFolder::look(std::string_view file, const std::optional<FileLook>& previous) const {
  if (!fixed()) return {};
  std::optional<os::FileStamp> folder;
  if (previous && !previous->file && previous->folderWhileAbsent) {
    folder = files_->stamp(directory_);
    if (folder == previous->folderWhileAbsent) return *previous;
  }
  const std::string path = pathOf(file);
  if (std::optional<os::FileStamp> stamp = files_->stamp(path)) return {stamp, std::nullopt};
  if (!folder) {
    // The folder's stamp must come from before a lookup that finds nothing: the file is looked
    // up once more, so that one made in between shows.
    folder = files_->stamp(directory_);
    if (std::optional<os::FileStamp> stamp = files_->stamp(path)) return {stamp, std::nullopt};
  }
  return {std::nullopt, folder};
}

os::AppendResult DataFolder::appendLines(std::string_view file, const std::optional<os::FileStamp>& expected,
                                         std::string_view lines) const {
  if (!fixed()) return {};
  return store_->appendLines(pathOf(file), expected, lines);
}

}  // namespace corvalin::datafiles
