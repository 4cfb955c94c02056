#include "monitor/mute/mute_list.h"

#include <unordered_set>

#include "datafiles/profile_name.h"

namespace corvalin::monitor {

namespace {

std::optional<ChatKind> kindOfValue(std::string_view value) {
  if (value == datafiles::kMutedGroup) return ChatKind::kGroup;
  if (value == datafiles::kMutedFriend) return ChatKind::kPrivate;
  return std::nullopt;
}

std::string_view valueOfKind(ChatKind kind) {
  return kind == ChatKind::kGroup ? datafiles::kMutedGroup : datafiles::kMutedFriend;
}

// An id that the file keeps, unchanged, as the name of an entry that the list shows: not
// empty, no white space around it, no line break or "=" in it, not read as a section header
// or a comment.
bool storableAsKey(std::string_view id) {
  if (id.empty() || datafiles::profileNameKey(id).size() != id.size()) return false;
  if (id.front() == '[' || id.front() == ';') return false;
  return id.find_first_of(std::string_view("\r\n=\0", 4)) == std::string_view::npos;
}

std::string readKind(const datafiles::DataFolder& folder, std::string_view id) {
  return folder.read(datafiles::kMuteFile, datafiles::kMuteSection, id);
}

}  // namespace

MuteList::Snapshot MuteList::readFile(const datafiles::DataFolder& folder, const datafiles::FileLook& look) {
  Snapshot snapshot{folder.directory(), look, {}, {}, 0};
  if (!look.file) return snapshot;
  const std::vector<std::string> names = folder.keys(datafiles::kMuteFile, datafiles::kMuteSection);
  const std::vector<std::string> values = folder.readEach(datafiles::kMuteFile, datafiles::kMuteSection, names);
  snapshot.listedNames = names.size();
  // A name listed twice reads as its first entry both times.
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string key = datafiles::profileNameKey(names[i]);
    if (!seen.insert(key).second) continue;
    const std::optional<ChatKind> kind = kindOfValue(values[i]);
    if (!kind) continue;
    snapshot.kindByName.emplace(std::move(key), *kind);
    snapshot.sources.push_back({names[i], *kind});
  }
  return snapshot;
}

const MuteList::Snapshot& MuteList::current(const datafiles::DataFolder& folder) {
  const bool here = snapshot_ && snapshot_->directory == folder.directory();
  return current(folder, folder.look(datafiles::kMuteFile, here ? std::optional(snapshot_->look) : std::nullopt));
}

const MuteList::Snapshot& MuteList::current(const datafiles::DataFolder& folder, const datafiles::FileLook& look) {
  if (!snapshot_ || snapshot_->look != look || snapshot_->directory != folder.directory())
    snapshot_ = readFile(folder, look);
  return *snapshot_;
}

std::vector<MutedSource> MuteList::sources(const datafiles::DataFolder& folder) {
  os::MutexLock lock(mutex_);
  return current(folder).sources;
}

bool MuteList::mutes(const datafiles::DataFolder& folder, ChatKind kind, std::string_view id) {
  // Every forward asks, and the file almost never changes: the look at it waits for no other
  // thread. A look older than the list it meets makes it read once more, nothing worse.
  std::optional<datafiles::FileLook> previous;
  {
    os::MutexLock lock(mutex_);
    if (snapshot_ && snapshot_->directory == folder.directory()) previous = snapshot_->look;
  }
  const datafiles::FileLook look = folder.look(datafiles::kMuteFile, previous);
  os::MutexLock lock(mutex_);
  const Snapshot& snapshot = current(folder, look);
  if (snapshot.kindByName.empty()) return false;
  const auto found = snapshot.kindByName.find(datafiles::profileNameKey(id));
  return found != snapshot.kindByName.end() && found->second == kind;
}

MuteList::Outcome MuteList::mute(const datafiles::DataFolder& folder, const MutedSource& source) {
  os::MutexLock lock(mutex_);
  const Snapshot& snapshot = current(folder);
  const auto found = snapshot.kindByName.find(datafiles::profileNameKey(source.id));
  if (found != snapshot.kindByName.end() && found->second == source.kind) return Outcome::kUnchanged;
  if (!storableAsKey(source.id)) return Outcome::kFailed;
  // The id's entry holds one kind: a source of the other kind under the same id gives way.
  const bool written = folder.write(datafiles::kMuteFile, datafiles::kMuteSection, source.id, valueOfKind(source.kind));
  snapshot_.reset();
  return written ? Outcome::kChanged : Outcome::kFailed;
}

MuteList::Unmuted MuteList::unmute(const datafiles::DataFolder& folder, int position) {
  os::MutexLock lock(mutex_);
  const Snapshot& snapshot = current(folder);
  if (position < 1 || static_cast<size_t>(position) > snapshot.sources.size()) return {};
  Unmuted unmuted{snapshot.sources[static_cast<size_t>(position) - 1], Outcome::kChanged};
  // The first entry of the name is the one the source was read from. A later one of the same
  // name (a hand-edited file) would take its place and mute the id again, so it goes too.
  for (size_t left = snapshot.listedNames; left > 0; --left) {
    if (!folder.removeKey(datafiles::kMuteFile, datafiles::kMuteSection, unmuted.source->id)) {
      unmuted.outcome = Outcome::kFailed;
      break;
    }
    if (!kindOfValue(readKind(folder, unmuted.source->id))) break;
  }
  snapshot_.reset();
  return unmuted;
}

}  // namespace corvalin::monitor
