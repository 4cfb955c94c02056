// The plugin's four data files, their sections and keys, defined once; and `DataFolder`,
// the data directory through which every layer above reads and writes them.
#pragma once

#include <string>
#include <string_view>

#include "datafiles/ini_store.h"

namespace corvalin::datafiles {

inline constexpr char kMasterFile[] = "主人.ini";
inline constexpr char kSessionFile[] = "config.ini";
inline constexpr char kRepeatFile[] = "复读.ini";
inline constexpr char kRegistryFile[] = "回复ID.ini";

struct IniKey {
  const char* file;
  const char* section;
  const char* key;
};

// 主人.ini: the bound master, the pending verification code, the trigger mode.
inline constexpr IniKey kMasterIdKey{kMasterFile, "主人", "主人"};
inline constexpr IniKey kPendingCodeKey{kMasterFile, "验证码", "验证码"};
inline constexpr IniKey kTriggerModeKey{kMasterFile, "设置", "触发模式"};
// config.ini: exists exactly while a monitoring session is open.
inline constexpr IniKey kSessionTargetKey{kSessionFile, "msg", "from"};
inline constexpr IniKey kSessionKindKey{kSessionFile, "状态", "是否为群组"};
// 复读.ini: the callback id for repeating without mention.
inline constexpr IniKey kRepeatStateKey{kRepeatFile, "无艾特复读", "状态"};
inline constexpr IniKey kCallbackIdKey{kRepeatFile, "无艾特复读", "回调ID"};
inline constexpr IniKey kCallbackGroupKey{kRepeatFile, "无艾特复读", "群ID"};
// 回复ID.ini: the reply registry, keys 1, 2, 3, … in this section.
inline constexpr char kRegistrySection[] = "msgid";

class DataFolder {
 public:
  // `directory` ends with the path separator.
  DataFolder(std::string directory, IniStore& store) : directory_(std::move(directory)), store_(&store) {}

  const std::string& directory() const { return directory_; }
  std::string pathOf(std::string_view file) const { return directory_ + std::string(file); }

  std::string read(const IniKey& key, std::string_view fallback = {}) const;
  // Writes store each CR and LF of the value as a space: one value, one line.
  void write(const IniKey& key, std::string_view value) const;
  std::string read(std::string_view file, std::string_view section, std::string_view key) const;
  void write(std::string_view file, std::string_view section, std::string_view key, std::string_view value) const;

  bool exists(std::string_view file) const;
  // Deleting a missing file is no error.
  void remove(std::string_view file) const;
  // Makes the file hidden (attribute word 2, nothing else).
  void hide(std::string_view file) const;
  // Creates every missing folder of the directory; a failure is not reported.
  void create() const;

 private:
  std::string directory_;
  IniStore* store_;
};

}  // namespace corvalin::datafiles
