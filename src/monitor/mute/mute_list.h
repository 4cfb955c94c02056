// The muted sources: groups and friends whose messages are not forwarded. 屏蔽.ini is the
// only record, section 屏蔽, key the source's id, value its kind ("2" a group, "1" a
// friend), read as the profile functions read it: a source is muted when its id's entry has
// one of these values.
//
// An id is the key as it stands unless it holds a byte that a key cannot carry: "=", ";",
// "[", "]", "%", a control byte, or a space at either end; such a byte is written as "%" and
// two hex digits (percent_text.h), so any id can be muted. Files written before the
// encoding held ids as they stood (the others were refused): such a key still mutes its id.
//
// Every forward asks whether its source is muted, so the list is kept in memory together
// with the file's stamp and read again only when the stamp changes; the question is then one
// look-up in a hash table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datafiles/data_files.h"
#include "monitor/chat/chat_message.h"
#include "os/mutex.h"
#include "os/platform.h"

namespace corvalin::monitor {

struct MutedSource {
  std::string id;  // as the file names it
  ChatKind kind;   // a group, or a friend (a one-to-one chat)
  friend bool operator==(const MutedSource&, const MutedSource&) = default;
};

class MuteList {
 public:
  enum class Outcome { kChanged, kUnchanged, kFailed };

  // The muted sources in the file's order, each once.
  std::vector<MutedSource> sources(const datafiles::DataFolder& folder) EXCLUDES(mutex_);

  // True when messages from this source are not forwarded: a group's messages when the
  // group is muted (kind kGroup), a friend's one-to-one messages when the friend is.
  bool mutes(const datafiles::DataFolder& folder, ChatKind kind, std::string_view id) EXCLUDES(mutex_);

  // kUnchanged when the source is muted already; kFailed when the file could not record it
  // (the empty id included).
  Outcome mute(const datafiles::DataFolder& folder, const MutedSource& source) EXCLUDES(mutex_);

  // Unmutes the `position`-th source of `sources` (from 1), deleting every entry of its key in
  // one rewrite: the source, or nothing when there is no such position. `outcome` is kFailed
  // when the file could not be rewritten.
  struct Unmuted {
    std::optional<MutedSource> source;
    Outcome outcome = Outcome::kUnchanged;
  };
  Unmuted unmute(const datafiles::DataFolder& folder, int position) EXCLUDES(mutex_);

 private:
  struct Snapshot {
    std::string directory;
    std::optional<os::FileStamp> stamp;  // none: the file does not exist
    std::vector<MutedSource> sources;
    std::vector<std::string> keys;                         // the file's key of each source
    std::unordered_map<std::string, ChatKind> kindByName;  // by profileNameKey of the key
  };
  static std::optional<ChatKind> kindOf(const Snapshot& snapshot, std::string_view id);
  // The list as the file holds it now: the remembered one while the stamp is the same.
  const Snapshot& current(const datafiles::DataFolder& folder) REQUIRES(mutex_);
  static Snapshot readFile(const datafiles::DataFolder& folder, std::optional<os::FileStamp> stamp);

  os::Mutex mutex_;
  std::optional<Snapshot> snapshot_ GUARDED_BY(mutex_);
};

}  // namespace corvalin::monitor
