// Win32 only: our portable INI store held against the system's profile functions. Both run
// the same random sequence of operations, each on its own folder; every read result, key
// list and deletion result and, after every operation, every file's bytes and hidden
// attribute must agree. One documented difference: the profile functions write every line
// of a file anew in their own form, where ours keep the bytes of every line but the one they
// change. So on a file that was not in the system's form before the operation, the two files
// may differ where the system reads them alike: both must be the same file once the system
// itself has written each anew. The next operation then starts from the system's file.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "datafiles/ini_store.h"
#include "datafiles/profile_ini_store.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::datafiles {
namespace {

// Printable form of a text for the failure report: bytes outside ASCII as \xNN.
std::string shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (text.size() > 200) out += "…(" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string listed(const std::vector<std::string>& names) {
  std::string out = "{";
  for (const std::string& name : names) out += (out.size() > 1 ? ", \"" : "\"") + shown(name) + "\"";
  return out + "}";
}

// The alphabet: few enough names that operations meet each other's sections and keys.
const std::vector<std::string> kFiles = {"主人.ini", "config.ini", "Mixed.INI", "屏蔽.ini"};
const std::vector<std::string> kSections = {"msg",  "MSG",        " msg", "\tmsg",   "msg ", "msgid", "主人",
                                            "设置", "无艾特复读", "Ａb",  "ａB",     "ΑΒ",   "αβ",    "Дд",
                                            "",     " ",          "\x01", "\x01msg", "[x]",  "屏蔽"};
const std::vector<std::string> kKeys = {
    "from", "FROM", " from", "\tfrom", "from ", "1", "2",    "10", "主人",     "验证码",   "是否为群组", "Ａb",
    "ａB",  "αβ",   "ΑΒ",    "key=x",  "",      " ", "\x01", ";c", "C7D2E9A4", "c7d2e9a4", "A9B8 C7"};

std::vector<std::string> values() {
  std::vector<std::string> v = {"",       "v",          "a=b",     "1:2:3",    "10001:msg-1:2", "真",   "假",  " lead",
                                "trail ", "\"quoted\"", "'q'",     "\"half",   "所有人触发",    "x;y",  "[s]", "=",
                                ":",      "\"\"",       " \"q\" ", "中=文:字", "\xFF",          "\x80x"};
  v.push_back(std::string(12000, 'x'));  // longer than the read buffer
  std::string gbk;
  for (int i = 0; i < 6000; ++i) gbk += "中";
  v.push_back(gbk);
  v.push_back(std::string(10238, 'y') + "中");  // a double-byte character across the cut
  return v;
}

// Lines a person might type into the file between the plugin's accesses.
const std::vector<std::string> kHandLines = {
    "[msg]", "[MSG]", " [主人] ", "[unclosed", "from=1", "FROM = 2 ", "  key  =  value  ", "noequals", "=novalue",
    ";comment=1", "1=10001:abc:1", "主人=12345", "\"q\"=\"v\"", "[]", "a=\"quoted\"", "\x1a", "\t", "k=v\x01", "[设置]",
    "触发模式=主人触发", "2=x:y", "[msgid]", "from=\"  padded  \"", "[ msg ]", "αβ=greek", "[屏蔽]", "C7D2E9A4=2",
    " c7d2e9a4 = 1", "A9B8 C7=1", ";C7D2E9A4=2", "C7D2E9A4",
    // bytes that code page 936 does not decode
    "BAD\xFF"
    "FFF=2",
    "E\x80=1", "k=a\x81", "\x81=w", "l=\x81\x7F", "x\xFE\xFF=x", ""};
const std::vector<std::string> kLineEnds = {"\r\n", "\n", "\r", "\r\n", "\r\n"};

// Our reads hold to the rule that leading bytes of value 32 or less are skipped in a name and
// that a name left empty reads as the empty text. The system under test skips only white
// space and looks an empty name up like any other; reads where the two rules part are the
// documented exception and are counted, not compared.
bool rulesAgree(const std::string& name) {
  size_t i = 0;
  while (i < name.size() && static_cast<unsigned char>(name[i]) <= 32) {
    const char c = name[i++];
    if (!(c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a')) return false;
  }
  return i < name.size();
}

class Differential {
 public:
  explicit Differential(unsigned seed) : rng_(seed), values_(values()) {}

  void run(int operations) {
    for (int i = 0; i < operations; ++i) {
      step(i);
      compareFiles(i);
    }
  }

  int divergences() const { return divergences_; }
  int reads() const { return reads_; }
  int exceptions() const { return exceptions_; }
  int keptLines() const { return keptLines_; }

 private:
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng_)];
  }
  int percent() { return std::uniform_int_distribution<int>(0, 99)(rng_); }

  void diverged(int op, const std::string& what) {
    if (++divergences_ <= 30) ADD_FAILURE() << "operation " << op << ": " << what;
  }

  void step(int op) {
    lastStep_ = "another step";
    const std::string& file = pick(kFiles);
    const std::string realPath = real_.file(file), ourPath = ours_.file(file);
    const int roll = percent();
    if (roll < 34) {
      const std::string& section = pick(kSections);
      const std::string& key = pick(kKeys);
      const std::string& value = pick(values_);
      const bool realOk = system_.write(realPath, section, key, value);
      const bool ourOk = portable_.write(ourPath, section, key, value);
      if (realOk != ourOk)
        diverged(op, "write [" + shown(section) + "] " + shown(key) + "=" + shown(value) + ": system " +
                         std::to_string(realOk) + ", ours " + std::to_string(ourOk));
    } else if (roll < 40) {
      // Every entry of a name: the system deletes one at a time (a null value) until the file
      // stays as it is.
      const std::string& section = pick(kSections);
      const std::string& key = pick(kKeys);
      lastStep_ = "delete [" + shown(section) + "] " + shown(key);
      for (std::optional<std::string> before = files().read(realPath);;) {
        WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, realPath.c_str());
        const std::optional<std::string> after = files().read(realPath);
        if (after == before) break;
        before = after;
      }
      ASSERT_TRUE(portable_.removeEvery(ourPath, section, key));
    } else if (roll < 43) {
      // Many keys at once: what the system reads key by key.
      const std::string& section = pick(kSections);
      std::vector<std::string> keys;
      for (int i = 0; i < 6; ++i) keys.push_back(pick(kKeys));
      if (!rulesAgree(section) || !std::all_of(keys.begin(), keys.end(), rulesAgree)) {
        ++exceptions_;
        return;
      }
      ++reads_;
      std::vector<std::string> realValues;
      for (const std::string& key : keys) realValues.push_back(system_.read(realPath, section, key));
      const std::vector<std::string> ourValues = portable_.readEach(ourPath, section, keys);
      if (realValues != ourValues)
        diverged(op, "read each " + file + " [" + shown(section) + "] " + listed(keys) + ": system " +
                         listed(realValues) + ", ours " + listed(ourValues));
    } else if (roll < 46) {
      const std::string& section = pick(kSections);
      ++reads_;
      const std::vector<std::string> realKeys = system_.keys(realPath, section);
      const std::vector<std::string> ourKeys = portable_.keys(ourPath, section);
      if (realKeys != ourKeys)
        diverged(
            op, "keys " + file + " [" + shown(section) + "]: system " + listed(realKeys) + ", ours " + listed(ourKeys));
    } else if (roll < 85) {
      const std::string& section = pick(kSections);
      const std::string& key = pick(kKeys);
      const bool withDefault = percent() < 50;
      const std::string fallback = withDefault ? pick(values_) : std::string();
      if (!rulesAgree(section) || !rulesAgree(key)) {
        ++exceptions_;
        return;
      }
      ++reads_;
      const std::string realValue = system_.read(realPath, section, key, fallback);
      const std::string ourValue = portable_.read(ourPath, section, key, fallback);
      if (realValue != ourValue)
        diverged(op, "read " + file + " [" + shown(section) + "] " + shown(key) + " default " + shown(fallback) +
                         ": system \"" + shown(realValue) + "\", ours \"" + shown(ourValue) + "\"");
    } else if (roll < 90) {
      std::ignore = files().remove(realPath);
      std::ignore = files().remove(ourPath);
    } else if (roll < 93) {
      std::ignore = files().hide(realPath);
      std::ignore = files().hide(ourPath);
    } else {
      // Sometimes saved by an editor that marks the file as UTF-8.
      std::string bytes = percent() < 15 ? "\xEF\xBB\xBF" : "";
      const int lines = std::uniform_int_distribution<int>(0, 8)(rng_);
      for (int i = 0; i < lines; ++i) bytes += pick(kHandLines) + pick(kLineEnds);
      // Never zero bytes: the system keeps the encoding it cached for the file's previous
      // content when the new one is empty, which is its cache's state, not a rule of the format.
      if (bytes.empty()) bytes = "\r\n";
      // Rewrites in place, so a hidden file stays hidden.
      ASSERT_TRUE(files().write(realPath, bytes));
      ASSERT_TRUE(files().write(ourPath, bytes));
    }
  }

  // A file as the system writes it when it changes it: a section added and deleted again.
  std::optional<std::string> systemForm(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    const std::string path = scratch_.file("form.ini");
    // The system may hold the scratch file's previous content, written within the same tick.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    if (!files().write(path, *bytes)) return std::nullopt;
    WritePrivateProfileStringA("~form~", "k", "v", path.c_str());
    WritePrivateProfileStringA("~form~", nullptr, nullptr, path.c_str());
    return files().read(path);
  }

  void compareFiles(int op) {
    for (const std::string& file : kFiles) {
      const auto realBytes = files().read(real_.file(file));
      const auto ourBytes = files().read(ours_.file(file));
      std::optional<std::string>& before = before_[file];
      const bool differ = realBytes != ourBytes;
      const bool inSystemForm = differ && (!before || systemForm(before) == before);
      const std::optional<std::string> realForm = differ ? systemForm(realBytes) : std::nullopt;
      const std::optional<std::string> ourForm = differ ? systemForm(ourBytes) : std::nullopt;
      if (differ && !inSystemForm && realForm && realForm == ourForm) {
        ++keptLines_;
        ASSERT_TRUE(files().write(ours_.file(file), *realBytes));
      } else if (differ) {
        diverged(op, lastStep_ + ": " + file + " differs: system " +
                         (realBytes ? "\"" + shown(*realBytes) + "\"" : "missing") + ", ours " +
                         (ourBytes ? "\"" + shown(*ourBytes) + "\"" : "missing") +
                         (inSystemForm ? " (from a file in the system's form)"
                                       : ", as the system writes them \"" + shown(realForm.value_or("")) + "\" and \"" +
                                             shown(ourForm.value_or("")) + "\""));
        // Start the next operations from the same bytes, so one fault is counted once.
        if (realBytes)
          ASSERT_TRUE(files().write(ours_.file(file), *realBytes));
        else
          ASSERT_TRUE(files().remove(ours_.file(file)));
      }
      before = realBytes;
      const bool realHidden = hidden(real_.file(file)), ourHidden = hidden(ours_.file(file));
      if (realHidden != ourHidden) {
        diverged(op, file + " hidden: system " + std::to_string(realHidden) + ", ours " + std::to_string(ourHidden));
        SetFileAttributesA(ours_.file(file).c_str(), realHidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
      }
    }
  }

  static bool hidden(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN);
  }

  std::mt19937 rng_;
  std::vector<std::string> values_;
  testing::TempFolder real_, ours_, scratch_;
  std::map<std::string, std::optional<std::string>> before_;  // each file as the operation found it
  static os::FileSystem& files() { return os::systemFileSystem(); }

  ProfileIniStore system_{files()};
  PortableIniStore portable_{files()};
  std::string lastStep_;  // for the report of a file that differs
  int divergences_ = 0;
  int reads_ = 0;
  int exceptions_ = 0;
  int keptLines_ = 0;
};

TEST(IniDifferential, PortableStoreAgreesWithTheProfileFunctions) {
  constexpr int kOperations = 14000;
  for (unsigned seed : {20241u, 7u}) {
    SCOPED_TRACE(seed);
    Differential d(seed);
    d.run(kOperations / 2);
    std::printf(
        "seed %u: %d operations, %d reads and key lists compared, %d accesses under the skip rule, %d files "
        "whose other lines ours kept, %d divergences\n",
        seed, kOperations / 2, d.reads(), d.exceptions(), d.keptLines(), d.divergences());
    EXPECT_EQ(d.divergences(), 0);
  }
}

}  // namespace
}  // namespace corvalin::datafiles
