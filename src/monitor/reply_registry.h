// The ReplyRegistry: section msgid of 回复ID.ini, keys 1, 2, 3, … in order of
// registration, each value target:messageId:kind. Counting the keys and writing the next
// one is one critical section, so forwards on several threads never share a number and
// never lose an entry.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_files.h"

namespace corvalin::monitor {

class ReplyRegistry {
 public:
  // Writes `value` under the number one more than the number of entries; returns that number.
  int add(const datafiles::DataFolder& folder, std::string_view value);

  // The number of entries (keys of the section).
  int count(const datafiles::DataFolder& folder);

  // The value of the key named `idText` as written, split at every ":".
  std::vector<std::string> entry(const datafiles::DataFolder& folder, std::string_view idText);

  // Deletes 回复ID.ini (a missing file is no error); the next entry is number 1.
  void clear(const datafiles::DataFolder& folder);

 private:
  std::mutex mutex_;
};

}  // namespace corvalin::monitor
