#include "monitor/mute/mute_list.h"

#include <unordered_set>

#include "datafiles/profile_name.h"
#include "monitor/text/percent_text.h"

namespace corvalin::monitor {

namespace {

// "=" would end the key and ";" make it a comment wherever they stand; "[" and "]" could make
// it a section header; white space at either end would be dropped.
constexpr PercentRule kKeyRule{"=;", "[]", true};

std::optional<ChatKind> kindOfValue(std::string_view value) {
  if (value == datafiles::kMutedGroup) return ChatKind::kGroup;
  if (value == datafiles::kMutedFriend) return ChatKind::kPrivate;
  return std::nullopt;
}

std::string_view valueOfKind(ChatKind kind) {
  return kind == ChatKind::kGroup ? datafiles::kMutedGroup : datafiles::kMutedFriend;
}

// An id that 屏蔽.ini held as it stood before the encoding (the others were refused): not
// empty, no white space around it, no line break or "=" in it, not starting like a section
// header or a comment.
bool storedAsItStoodBefore(std::string_view id) {
  if (id.empty() || datafiles::profileNameKey(id).size() != id.size()) return false;
  if (id.front() == '[' || id.front() == ';') return false;
  return id.find_first_of(std::string_view("\r\n=\0", 4)) == std::string_view::npos;
}

}  // namespace

MuteList::Snapshot MuteList::readFile(const datafiles::DataFolder& folder, std::optional<os::FileStamp> stamp) {
  Snapshot snapshot{folder.directory(), stamp, {}, {}, {}};
  if (!stamp) return snapshot;
  const std::vector<std::string> names = folder.keys(datafiles::kMuteFile, datafiles::kMuteSection);
  const std::vector<std::string> values = folder.readEach(datafiles::kMuteFile, datafiles::kMuteSection, names);
  // A name listed twice reads as its first entry both times.
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string key = datafiles::profileNameKey(names[i]);
    if (!seen.insert(key).second) continue;
    const std::optional<ChatKind> kind = kindOfValue(values[i]);
    if (!kind) continue;
    snapshot.kindByName.emplace(std::move(key), *kind);
    snapshot.sources.push_back({percentDecode(names[i]), *kind});
    snapshot.keys.push_back(names[i]);
  }
  return snapshot;
}

std::optional<ChatKind> MuteList::kindOf(const Snapshot& snapshot, std::string_view id) {
  if (snapshot.kindByName.empty()) return std::nullopt;
  const std::string key = percentEncode(id, kKeyRule);
  auto found = snapshot.kindByName.find(datafiles::profileNameKey(key));
  if (found == snapshot.kindByName.end() && key != id && storedAsItStoodBefore(id))
    found = snapshot.kindByName.find(datafiles::profileNameKey(id));
  return found == snapshot.kindByName.end() ? std::nullopt : std::optional<ChatKind>(found->second);
}

const MuteList::Snapshot& MuteList::current(const datafiles::DataFolder& folder) {
  const std::optional<os::FileStamp> stamp = folder.stamp(datafiles::kMuteFile);
  if (!snapshot_ || snapshot_->stamp != stamp || snapshot_->directory != folder.directory())
    snapshot_ = readFile(folder, stamp);
  return *snapshot_;
}

std::vector<MutedSource> MuteList::sources(const datafiles::DataFolder& folder) {
  os::MutexLock lock(mutex_);
  return current(folder).sources;
}

bool MuteList::mutes(const datafiles::DataFolder& folder, ChatKind kind, std::string_view id) {
  os::MutexLock lock(mutex_);
  return kindOf(current(folder), id) == kind;
}

MuteList::Outcome MuteList::mute(const datafiles::DataFolder& folder, const MutedSource& source) {
  os::MutexLock lock(mutex_);
  if (kindOf(current(folder), source.id) == source.kind) return Outcome::kUnchanged;
  if (source.id.empty()) return Outcome::kFailed;
  // The id's entry holds one kind: a source of the other kind under the same id gives way.
  const bool written = folder.write(datafiles::kMuteFile, datafiles::kMuteSection, percentEncode(source.id, kKeyRule),
                                    valueOfKind(source.kind));
  snapshot_.reset();
  return written ? Outcome::kChanged : Outcome::kFailed;
}

MuteList::Unmuted MuteList::unmute(const datafiles::DataFolder& folder, int position) {
  os::MutexLock lock(mutex_);
  const Snapshot& snapshot = current(folder);
  if (position < 1 || static_cast<size_t>(position) > snapshot.sources.size()) return {};
  const auto index = static_cast<size_t>(position) - 1;
  // A later entry of the same name (a hand-edited file) would take the first one's place and
  // mute the id again, so every entry of the name goes.
  const bool removed = folder.removeEvery(datafiles::kMuteFile, datafiles::kMuteSection, snapshot.keys[index]);
  Unmuted unmuted{snapshot.sources[index], removed ? Outcome::kChanged : Outcome::kFailed};
  snapshot_.reset();
  return unmuted;
}

}  // namespace corvalin::monitor
