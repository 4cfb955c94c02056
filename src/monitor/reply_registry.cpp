#include "monitor/reply_registry.h"

#include "monitor/text_helpers.h"

namespace corvalin::monitor {

namespace {

int countKeys(const datafiles::DataFolder& folder) {
  return static_cast<int>(SectionKeyList(folder.pathOf(datafiles::kRegistryFile), datafiles::kRegistrySection).size());
}

}  // namespace

int ReplyRegistry::add(const datafiles::DataFolder& folder, std::string_view value) {
  std::lock_guard lock(mutex_);
  const int number = countKeys(folder) + 1;
  folder.write(datafiles::kRegistryFile, datafiles::kRegistrySection, std::to_string(number), value);
  return number;
}

int ReplyRegistry::count(const datafiles::DataFolder& folder) {
  std::lock_guard lock(mutex_);
  return countKeys(folder);
}

std::vector<std::string> ReplyRegistry::entry(const datafiles::DataFolder& folder, std::string_view idText) {
  std::lock_guard lock(mutex_);
  return SplitText(folder.read(datafiles::kRegistryFile, datafiles::kRegistrySection, idText), ":");
}

void ReplyRegistry::clear(const datafiles::DataFolder& folder) {
  std::lock_guard lock(mutex_);
  folder.remove(datafiles::kRegistryFile);
}

}  // namespace corvalin::monitor
