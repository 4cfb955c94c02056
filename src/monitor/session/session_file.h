// config.ini, the record of the monitoring session: the file exists exactly while a session
// is open, and holds the session's target (key from of section msg) and kind (key 是否为群组
// of section 状态).
//
// Every message asks whether a session is open, and every forward where it goes, so what the
// file says is remembered together with its stamp (size, finest write time, identity) and
// read again only when the stamp differs: a file written or removed by anyone else is seen at
// the next question, a check that costs one stat of the file. The plugin's own writes update
// what is remembered. No lock is held across file I/O: a stamp is always taken before the
// keys it is remembered with, so a pair remembered from an older look is at worst read again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "datafiles/data_files.h"
#include "monitor/chat/chat_message.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

// An open session as config.ini says.
struct SessionRecord {
  std::string target;
  std::string kindText;  // as written: "假" one-to-one, "真" a group
  ChatKind kind() const { return chatKindOfSession(kindText); }
};

class SessionFile {
 public:
  // The open session, nothing when config.ini does not exist.
  std::optional<SessionRecord> current(const datafiles::DataFolder& folder) const EXCLUDES(mutex_);

  // Writes the session's target, then its kind. False when either could not be written: then
  // the file is removed again, so that no half session is open.
  [[nodiscard]] bool open(const datafiles::DataFolder& folder, ChatKind kind, std::string_view target) EXCLUDES(mutex_);

  // Deletes config.ini; true when it is gone (a missing file included).
  [[nodiscard]] bool close(const datafiles::DataFolder& folder) EXCLUDES(mutex_);

 private:
  struct Known {
    std::string directory;
    std::optional<os::FileStamp> stamp;  // none: the file does not exist
    std::optional<SessionRecord> record;
  };
  // Nothing: the next question reads the file.
  void remember(std::optional<Known> known) const EXCLUDES(mutex_);

  // What is remembered changes nothing that a reader sees: asking is a const question.
  mutable os::Mutex mutex_;
  mutable std::optional<Known> known_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
