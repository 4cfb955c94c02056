// The ReplyRegistry: section msgid of 回复ID.ini, keys 1, 2, 3, … in order of
// registration, each value target:messageId:kind, its parts stored encoded (entry_encoding.h)
// so that no id can shift the parts or change the key count. Counting the keys and writing
// the next one is one critical section, so forwards on several threads never share a number
// and never lose an entry.
//
// Releases before the encoding stored the parts as they came, and a registry they wrote is
// read on as they read it: the first entry whose stored form differs from the parts (an id
// holding ":", "%", …) writes the number it gets into the file, outside the section
// (kEncodedFromKey), before the entry itself; entries from that number on are decoded, those
// before it split as they stand. A plain entry reads the same both ways, so a file of plain
// entries needs no such number.
//
// The file stays the only record: its key count is remembered together with the file's
// stamp (size, last write, identity) only while the file is exactly what the registry
// wrote, "[msgid]" and the lines 1=… to n=…, so the next entry can be appended without
// reading the file. Any other change of the file shows in its stamp and is read afresh.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_files.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

class ReplyRegistry {
 public:
  // Writes the entry of these parts under the number one more than the number of entries and
  // returns that number; nothing when the file could not be read or written, so that no number
  // is given that the registry does not hold (a later entry would take it).
  std::optional<int> add(const datafiles::DataFolder& folder, const std::vector<std::string>& parts) EXCLUDES(mutex_);

  // The number of entries (keys of the section).
  int count(const datafiles::DataFolder& folder) EXCLUDES(mutex_);

  // The parts of the entry under the key named `idText` as written; none when it is missing.
  std::vector<std::string> entry(const datafiles::DataFolder& folder, std::string_view idText) EXCLUDES(mutex_);

  // Deletes 回复ID.ini (a missing file is no error); the next entry is number 1. False when
  // the file is still there.
  [[nodiscard]] bool clear(const datafiles::DataFolder& folder) EXCLUDES(mutex_);

 private:
  struct Known {
    std::optional<os::FileStamp> stamp;  // none: the file does not exist
    int count = 0;
    bool appendable = false;  // the file holds exactly the registry's own lines
    bool readable = true;     // false: the file is there but could not be read
  };
  Known inspect(const datafiles::DataFolder& folder) REQUIRES(mutex_);
  // Writes `number` as the first encoded entry's unless the file names one already; false
  // when it could not be written.
  static bool markEncodedFrom(const datafiles::DataFolder& folder, int number);

  os::Mutex mutex_;
  std::optional<Known> remembered_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
