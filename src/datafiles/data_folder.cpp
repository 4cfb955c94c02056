#include "datafiles/data_files.h"
#include "os/file_system.h"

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
  return store_->read(pathOf(key.file), key.section, key.key, fallback);
}

void DataFolder::write(const IniKey& key, std::string_view value) const {
  store_->write(pathOf(key.file), key.section, key.key, singleLine(value));
}

std::string DataFolder::read(std::string_view file, std::string_view section, std::string_view key) const {
  return store_->read(pathOf(file), section, key);
}

void DataFolder::write(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) const {
  store_->write(pathOf(file), section, key, singleLine(value));
}

bool DataFolder::exists(std::string_view file) const { return os::fileExists(pathOf(file)); }

void DataFolder::remove(std::string_view file) const { os::deleteFile(pathOf(file)); }

void DataFolder::hide(std::string_view file) const { os::setFileAttributes(pathOf(file), os::kAttributeHidden); }

void DataFolder::create() const { os::makeDirectories(directory_); }

}  // namespace corvalin::datafiles
