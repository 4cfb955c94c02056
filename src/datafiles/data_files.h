// The plugin's six data files, their sections and keys, defined once; and `DataFolder`,
// the data directory through which every layer above reads and writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/ini_store.h"
#include "os/platform.h"

namespace corvalin::datafiles {

inline constexpr char kMasterFile[] = "主人.ini";
inline constexpr char kSessionFile[] = "config.ini";
inline constexpr char kRepeatFile[] = "复读.ini";
inline constexpr char kRegistryFile[] = "回复ID.ini";
inline constexpr char kMuteFile[] = "屏蔽.ini";
inline constexpr char kRestartNoteFile[] = "重启提示.ini";

struct IniKey {
  const char* file;
  const char* section;
  const char* key;
};

// 主人.ini: the bound master, the pending verification code and its time, the trigger mode.
inline constexpr IniKey kMasterIdKey{kMasterFile, "主人", "主人"};
inline constexpr IniKey kPendingCodeKey{kMasterFile, "验证码", "验证码"};
// When the pending code was drawn, in seconds since 1970: the code is valid for a while only.
inline constexpr IniKey kPendingCodeTimeKey{kMasterFile, "验证码", "时间"};
inline constexpr IniKey kTriggerModeKey{kMasterFile, "设置", "触发模式"};
// config.ini: exists exactly while a monitoring session is open.
inline constexpr IniKey kSessionTargetKey{kSessionFile, "msg", "from"};
inline constexpr IniKey kSessionKindKey{kSessionFile, "状态", "是否为群组"};
// 重启提示.ini: the session that Uninit ended (config.ini goes with it), until the next Enable
// tells its chat: where it was and the id its traffic answered.
inline constexpr IniKey kRestartNoteTargetKey{kRestartNoteFile, "会话", "目标"};
inline constexpr IniKey kRestartNoteKindKey{kRestartNoteFile, "会话", "是否为群组"};
inline constexpr IniKey kRestartNoteReferenceKey{kRestartNoteFile, "会话", "消息ID"};
// 复读.ini: the callback id for repeating without mention.
inline constexpr IniKey kRepeatStateKey{kRepeatFile, "无艾特复读", "状态"};
inline constexpr IniKey kCallbackIdKey{kRepeatFile, "无艾特复读", "回调ID"};
inline constexpr IniKey kCallbackGroupKey{kRepeatFile, "无艾特复读", "群ID"};
// 回复ID.ini: the reply registry, keys 1, 2, 3, … in this section.
inline constexpr char kRegistrySection[] = "msgid";
// 回复ID.ini, outside the registry's section: the number of the first entry whose parts are
// stored encoded. Entries before it were written as they came, by a release before the
// encoding, and are read so; a file without the key holds no encoded entry.
inline constexpr IniKey kEncodedFromKey{kRegistryFile, "编码", "起始编号"};
// 屏蔽.ini: the muted sources, in this section: key the source's id, value its kind.
inline constexpr char kMuteSection[] = "屏蔽";
inline constexpr char kMutedGroup[] = "2";
inline constexpr char kMutedFriend[] = "1";

// The data directory through which every layer above reads and writes the data files. Every
// change reports whether it happened; a caller that goes on regardless says so. A folder with
// no directory (the plugin's before Init has fixed it) touches no file: reads give their
// fallback or nothing, changes fail.
class DataFolder {
 public:
  // `directory` ends with the path separator, or is empty.
  DataFolder(std::string directory, IniStore& store, os::FileSystem& files)
      : directory_(std::move(directory)), store_(&store), files_(&files) {}

  const std::string& directory() const { return directory_; }
  std::string pathOf(std::string_view file) const { return directory_ + std::string(file); }

  std::string read(const IniKey& key, std::string_view fallback = {}) const;
  std::string read(std::string_view file, std::string_view section, std::string_view key) const;
  // What read() gives for each key, reading the file once where the store can.
  std::vector<std::string> readEach(std::string_view file, std::string_view section,
                                    const std::vector<std::string>& keys) const;
  // Writes store each CR and LF of the value as a space: one value, one line.
  [[nodiscard]] bool write(const IniKey& key, std::string_view value) const;
  [[nodiscard]] bool write(std::string_view file, std::string_view section, std::string_view key,
                           std::string_view value) const;
  // The section's key names in file order, as the profile functions list them.
  std::vector<std::string> keys(std::string_view file, std::string_view section) const;
  // Deletes every entry of that name, in one rewrite of the file; true when none is left.
  [[nodiscard]] bool removeEvery(std::string_view file, std::string_view section, std::string_view key) const;

  bool exists(std::string_view file) const;
  // True when the file is gone afterwards: deleting a missing file is no error.
  [[nodiscard]] bool remove(std::string_view file) const;
  // Makes the file hidden (attribute word 2, nothing else).
  [[nodiscard]] bool hide(std::string_view file) const;
  // Creates every missing folder of the directory.
  [[nodiscard]] bool create() const;

  // The file as raw bytes, and its stamp, for readers of the file's own layout; appends lines
  // in the store's order (the registry, which writes the lines the store would).
  std::optional<std::string> bytes(std::string_view file) const;
  std::optional<os::FileStamp> stamp(std::string_view file) const;
  [[nodiscard]] bool appendLines(std::string_view file, std::string_view lines) const;

 private:
  bool fixed() const { return !directory_.empty(); }

  std::string directory_;
  IniStore* store_;
  os::FileSystem* files_;
};

}  // namespace corvalin::datafiles
