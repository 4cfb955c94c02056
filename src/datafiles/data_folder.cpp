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

bool DataFolder::appendLines(std::string_view file, std::string_view lines) const {
  if (!fixed()) return false;
  return store_->appendLines(pathOf(file), lines);
}

}  // namespace corvalin::datafiles
