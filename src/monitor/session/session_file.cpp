#include "monitor/session/session_file.h"

#include <tuple>
#include <utility>

namespace corvalin::monitor {

std::optional<SessionRecord> SessionFile::current(const datafiles::DataFolder& folder) const {
  const std::optional<os::FileStamp> stamp = folder.stamp(datafiles::kSessionFile);
  {
    os::MutexLock lock(mutex_);
    if (known_ && known_->stamp == stamp && known_->directory == folder.directory()) return known_->record;
  }
  Known fresh{folder.directory(), stamp, std::nullopt};
  if (stamp)
    fresh.record = SessionRecord{folder.read(datafiles::kSessionTargetKey), folder.read(datafiles::kSessionKindKey)};
  std::optional<SessionRecord> record = fresh.record;
  remember(std::move(fresh));
  return record;
}

bool SessionFile::open(const datafiles::DataFolder& folder, ChatKind kind, std::string_view target) {
  const std::string_view kindText = sessionKindText(kind);
  if (!folder.write(datafiles::kSessionTargetKey, target) || !folder.write(datafiles::kSessionKindKey, kindText)) {
    std::ignore = close(folder);
    return false;
  }
  const std::optional<os::FileStamp> stamp = folder.stamp(datafiles::kSessionFile);
  // A target that a read would give back otherwise (trimmed, unquoted, cut) is read instead.
  if (stamp && datafiles::readsBackAsWritten(target)) {
    remember(Known{folder.directory(), stamp, SessionRecord{std::string(target), std::string(kindText)}});
  } else {
    remember(std::nullopt);
  }
  return true;
}

bool SessionFile::close(const datafiles::DataFolder& folder) {
  const bool removed = folder.remove(datafiles::kSessionFile);
  remember(removed ? std::optional<Known>(Known{folder.directory(), std::nullopt, std::nullopt}) : std::nullopt);
  return removed;
}

void SessionFile::remember(std::optional<Known> known) const {
  os::MutexLock lock(mutex_);
  known_ = std::move(known);
}

}  // namespace corvalin::monitor
