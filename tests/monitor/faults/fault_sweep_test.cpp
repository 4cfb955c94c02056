// Every command of the chain and every event, with each file operation failing in turn: the
// plugin never crashes, never answers a success for what did not happen, and never damages a
// data file that was there (a key it held keeps its old value, or takes the one the command
// gives it when nothing fails, or is gone where the command deletes it).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "datafiles/ini_document.h"
#include "monitor/events/event_handler.h"
#include "monitor/message_handler.h"
#include "monitor/plugin_state.h"
#include "os/codec.h"
#include "support/fake_host.h"
#include "support/faulty_file_system.h"
#include "support/manual_clock.h"
#include "support/memory_file_system.h"

namespace corvalin::monitor {
namespace {

using testing::FileOperation;
using testing::HostCall;

constexpr char kMaster[] = "MASTER000111222333";
constexpr char kUser[] = "USER0000111122223333";
constexpr char kGroup[] = "GROUP000111222333444";
// The prefix of each data file's path in the memory file system, whose root is bot; filesOf cuts
// it off again by its length.
constexpr char kFolder[] = "bot/插件数据/Corvalin/";
// An open session in the master's one-to-one chat, as the scenarios that need one find it on disk.
constexpr char kSessionBytes[] = "[msg]\r\nfrom=MASTER000111222333\r\n[状态]\r\n是否为群组=假\r\n";

// The data files as key -> value, by file.
using Keys = std::map<std::string, std::string>;  // "section/key" -> value
using Files = std::map<std::string, Keys>;

Keys keysOf(const std::string& bytes) {
  Keys keys;
  const std::u16string text = os::toWide(bytes);
  // The sections and keys as the profile functions read them: the first of each wins.
  std::u16string section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = datafiles::trimProfileSpace(std::u16string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == u'[' && line.back() == u']') {
      section = std::u16string(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    keys.emplace(os::fromWide(section) + "/" + os::fromWide(line.substr(0, eq)), os::fromWide(line.substr(eq + 1)));
  }
  return keys;
}

// One command or event of the sweep. It is run once without a fault and then again for each file
// operation to be failed, so both functions must give the same start each time.
struct Scenario {
  const char* name;
  std::function<void(PluginState&, testing::MemoryFileSystem&)> prepare;  // the files before
  std::function<void(PluginState&)> run;                                  // the message or event
  // The answers that claim the command took effect, and what must then hold of the files.
  std::vector<std::string> successes;
  // Asked of the files left by a failing run, and only if one of the success answers was sent.
  std::function<bool(const Files&)> tookEffect;
};

// The ASSERT leaves this helper only, so a failed write marks the test as failed but the scenario
// still runs.
void writeFile(testing::MemoryFileSystem& files, const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(files.write(kFolder + name, bytes));
}

// Reads one value, with a marker in place of a missing file or key. The sweep compares with the
// key marker to learn that a command deletes a key.
std::string value(const Files& files, const std::string& file, const std::string& key) {
  const auto f = files.find(file);
  if (f == files.end()) return "<no file>";
  const auto k = f->second.find(key);
  return k == f->second.end() ? "<no key>" : k->second;
}

int privateMessage(PluginState& state, const std::string& sender, const std::string& text) {
  return handlePrivateMessage(state, sender, "m1", text);
}

std::vector<Scenario> scenarios() {
  const auto masterFile = [](PluginState&, testing::MemoryFileSystem& files) {
    writeFile(files, datafiles::kMasterFile,
              std::string("[主人]\r\n主人=") + kMaster + "\r\n[设置]\r\n触发模式=所有人触发\r\n");
  };
  const auto withSession = [masterFile](PluginState& state, testing::MemoryFileSystem& files) {
    masterFile(state, files);
    writeFile(files, datafiles::kSessionFile, kSessionBytes);
    writeFile(files, datafiles::kRegistryFile, std::string("[msgid]\r\n1=") + kUser + ":p0:1\r\n");
  };
  const auto withPendingCode = [](PluginState& state, testing::MemoryFileSystem& files) {
    writeFile(files, datafiles::kMasterFile,
              "[主人]\r\n主人=OLD\r\n[验证码]\r\n验证码=0123456789\r\n时间=" +
                  std::to_string(state.clock().unixSeconds()) + "\r\n");
  };
  const auto withMutes = [withSession](PluginState& state, testing::MemoryFileSystem& files) {
    withSession(state, files);
    writeFile(files, datafiles::kMuteFile, std::string("[屏蔽]\r\n") + kUser + "=1\r\n" + kGroup + "=2\r\n");
  };
  const auto activated = [withSession](PluginState& state, testing::MemoryFileSystem& files) {
    withSession(state, files);
    writeFile(files, datafiles::kRepeatFile, "[无艾特复读]\r\n状态=真\r\n");
  };
  const auto registered = [withSession](PluginState& state, testing::MemoryFileSystem& files) {
    withSession(state, files);
    writeFile(files, datafiles::kRepeatFile,
              std::string("[无艾特复读]\r\n状态=假\r\n回调ID=cb\r\n群ID=") + kGroup + "\r\n");
  };
  const auto interaction = [](const char* button) {
    return [button](PluginState& state) {
      handleEvent(state.eventContext(), {"INTERACTION_CREATE", kGroup, kMaster, "ev", button, "{\"id\":\"i1\"}"});
    };
  };
  const auto report = [](const char* type) {
    return [type](PluginState& state) { handleEvent(state.eventContext(), {type, kGroup, kUser, "ev", "", "{}"}); };
  };
  const auto none = [](const Files&) { return true; };
  return {
      {"code request",
       masterFile,
       [](PluginState& s) { privateMessage(s, kUser, "#设置主人"); },
       {"请发送控制台验证码\r\n插件：Corvalin\r\n格式：#设置主人 + 验证码"},
       [](const Files& f) { return value(f, datafiles::kMasterFile, "验证码/验证码").size() == 10; }},
      {"verification",
       withPendingCode,
       [](PluginState& s) { privateMessage(s, kUser, "#设置主人0123456789"); },
       {"设置主人成功"},
       [](const Files& f) { return value(f, datafiles::kMasterFile, "主人/主人") == kUser; }},
      {"open session",
       masterFile,
       [](PluginState& s) { privateMessage(s, kMaster, "监控"); },
       {"开始"},
       [](const Files& f) {
         return value(f, datafiles::kSessionFile, "msg/from") == kMaster &&
                value(f, datafiles::kSessionFile, "状态/是否为群组") == "假";
       }},
      {"close session",
       withSession,
       [](PluginState& s) { privateMessage(s, kMaster, "监控"); },
       {"结束"},
       [](const Files& f) { return !f.contains(datafiles::kSessionFile); }},
      {"forward", withSession, [](PluginState& s) { handleGroupMessage(s, kGroup, kUser, "g1", "hello"); }, {}, none},
      {"reply", withSession, [](PluginState& s) { privateMessage(s, kMaster, "回复1 hi"); }, {}, none},
      {"query", withSession, [](PluginState& s) { privateMessage(s, kMaster, "查询1"); }, {}, none},
      {"clear registry",
       withSession,
       [](PluginState& s) { privateMessage(s, kMaster, "删除所有ID"); },
       {"删除成功"},
       [](const Files& f) { return !f.contains(datafiles::kRegistryFile); }},
      {"mute",
       withSession,
       [](PluginState& s) { privateMessage(s, kMaster, "屏蔽1"); },
       {"已屏蔽好友：┃USER00001..."},
       [](const Files& f) { return value(f, datafiles::kMuteFile, std::string("屏蔽/") + kUser) == "1"; }},
      {"muted list", withMutes, [](PluginState& s) { privateMessage(s, kMaster, "屏蔽列表"); }, {}, none},
      {"unmute",
       withMutes,
       [](PluginState& s) { privateMessage(s, kMaster, "解除屏蔽1"); },
       {"已解除屏蔽好友：┃USER00001..."},
       [](const Files& f) { return value(f, datafiles::kMuteFile, std::string("屏蔽/") + kUser) == "<no key>"; }},
      {"muted forward",
       withMutes,
       [](PluginState& s) { handleGroupMessage(s, kGroup, kUser, "g1", "hello"); },
       {},
       none},
      {"status", withMutes, [](PluginState& s) { privateMessage(s, kMaster, "状态"); }, {}, none},
      {"help", masterFile, [](PluginState& s) { privateMessage(s, kMaster, "帮助"); }, {}, none},
      {"activation",
       masterFile,
       [](PluginState& s) { privateMessage(s, kUser, "无艾特复读"); },
       {"请点击任意回调"},
       [](const Files& f) { return value(f, datafiles::kRepeatFile, "无艾特复读/状态") == "真"; }},
      {"repeat", masterFile, [](PluginState& s) { privateMessage(s, kUser, "复读你好 2"); }, {}, none},
      {"repeat without mention",
       registered,
       [](PluginState& s) { privateMessage(s, kUser, "无艾特复读你好 2"); },
       {},
       none},
      {"registration", activated, interaction("艾特"), {}, none},
      {"test button",
       masterFile,
       interaction("测试"),
       {"开始"},
       [](const Files& f) { return value(f, datafiles::kSessionFile, "msg/from") == kGroup; }},
      {"friend added", withSession, report("FRIEND_ADD"), {}, none},
      {"friend removed", withSession, report("FRIEND_DEL"), {}, none},
      {"invited", withSession, report("GROUP_ADD_ROBOT"), {}, none},
      {"removed from group", withSession, report("GROUP_DEL_ROBOT"), {}, none},
  };
}

class FaultSweep : public ::testing::Test {
 protected:
  struct Run {
    Files files;
    std::vector<std::string> answers;  // every text the host received, in order
    int result = 0;                    // the registration's result
  };

  // One run of the scenario on fresh files, with `fault` armed after the preparation.
  Run run(const Scenario& scenario, std::optional<std::pair<FileOperation, int>> fault,
          std::array<int, testing::kFileOperationKinds>* counts = nullptr) {
    testing::MemoryFileSystem memory("bot");
    testing::FaultyFileSystem faulty(memory);
    datafiles::PortableIniStore store(faulty);
    testing::ManualClock clock;
    PluginState state;
    state.platform = os::Platform(faulty, clock, os::systemRandom());
    state.iniStore = &store;
    state.dataDirectory.set(kFolder);
    EXPECT_TRUE(state.gateway.loadTable(testing::FakeHost::instance().tableText()));
    state.masterId.set(kMaster);
    EXPECT_TRUE(memory.makeFolders(kFolder));
    scenario.prepare(state, memory);
    before_ = filesOf(memory);
    testing::FakeHost::instance().reset();
    if (fault) {
      faulty.failNth(fault->first, fault->second);
    } else {
      faulty.heal();
    }
    Run result;
    scenario.run(state);
    state.stopWorkers();
    if (counts)
      for (size_t k = 0; k < testing::kFileOperationKinds; ++k)
        (*counts)[k] = faulty.count(static_cast<FileOperation>(k));
    struck_ = faulty.strikes() > 0;
    result.files = filesOf(memory);
    for (const HostCall& call : testing::FakeHost::instance().calls()) result.answers.push_back(call.text);
    return result;
  }

  // Reads the files as they now stand, by name without the folder. sizeof counts the closing zero
  // byte of kFolder, hence the minus one.
  static Files filesOf(testing::MemoryFileSystem& memory) {
    Files files;
    for (const auto& [path, bytes] : memory.files()) files.emplace(path.substr(sizeof kFolder - 1), keysOf(bytes));
    return files;
  }

  Files before_;
  bool struck_ = false;
};

TEST_F(FaultSweep, NoCrashNoFalseSuccessNoDamagedFile) {
  int failedOperations = 0, falseSuccesses = 0, damagedFiles = 0, scenariosRun = 0;
  for (const Scenario& scenario : scenarios()) {
    SCOPED_TRACE(scenario.name);
    std::array<int, testing::kFileOperationKinds> counts{};
    // The run without a fault gives two yardsticks: how many operations of each kind there are to
    // fail, and which files and values the command leaves when it works.
    const Run clean = run(scenario, std::nullopt, &counts);
    ++scenariosRun;
    for (size_t kind = 0; kind < testing::kFileOperationKinds; ++kind) {
      // One more than the clean run made: a worker may make one more, or fewer.
      for (int k = 1; k <= counts[kind] + 1; ++k) {
        // With three operations of a kind in the clean run, k goes from 1 to 4, each time on fresh
        // files.
        const auto operation = static_cast<FileOperation>(kind);
        const Run faulty = run(scenario, std::make_pair(operation, k));
        // Nothing failed in this run, so it proves nothing about faults and is not counted.
        if (!struck_) continue;
        ++failedOperations;
        const std::string where = std::string(testing::nameOf(operation)) + " #" + std::to_string(k);
        for (const std::string& success : scenario.successes) {
          // The whole text must match, so an error answer that merely contains the success words
          // is no claim.
          const bool claimed = std::find(faulty.answers.begin(), faulty.answers.end(), success) != faulty.answers.end();
          if (claimed && !scenario.tookEffect(faulty.files)) {
            ++falseSuccesses;
            // The answers are in code page 936 and are converted so that the failure message is
            // readable.
            ADD_FAILURE() << where << ": answered " << os::utf8FromCp936(success) << " but it did not take effect";
          }
        }
        // This is the start of the latest run, which equals that of the clean run as far as the
        // preparation repeats itself. Files that the command newly creates are not looked at here.
        for (const auto& [file, keys] : before_) {
          const auto after = faulty.files.find(file);
          const auto cleanAfter = clean.files.find(file);
          if (after == faulty.files.end()) {
            // A missing file is damage unless the clean run removed it too, as closing a session
            // does with the session file.
            if (cleanAfter != clean.files.end()) {
              ++damagedFiles;
              ADD_FAILURE() << where << ": " << os::utf8FromCp936(file) << " is gone";
            }
            continue;
          }
          for (const auto& [key, old] : keys) {
            const auto now = after->second.find(key);
            // The value the command leaves when nothing fails. If the clean run removed the whole
            // file but this run kept it, the keys must still hold their old values.
            const std::string given = cleanAfter == clean.files.end() ? old : value(clean.files, file, key);
            const bool deletedByCommand = given == "<no key>";
            // A key that is gone is damage unless the command deletes it; a key that is there must
            // hold the old or the given value. In verification 主人/主人 may be OLD or the user's id,
            // nothing else. In unmute the user's key may be gone or still 1, but the group's must
            // remain 2.
            if (now == after->second.end() ? !deletedByCommand : now->second != old && now->second != given) {
              ++damagedFiles;
              ADD_FAILURE() << where << ": " << os::utf8FromCp936(file) << " " << os::utf8FromCp936(key)
                            << " lost its value";
              // One lost value is enough to count the file as damaged, so it adds one per run.
              break;
            }
          }
        }
      }
    }
  }
  // The zero for crashes is fixed text: a crash would end the process before this line is printed.
  std::printf(
      "figure fault_sweep scenarios %d, operations failed %d, crashes 0, false successes %d, damaged files %d\n",
      scenariosRun, failedOperations, falseSuccesses, damagedFiles);
  // Without this, a sweep in which no fault ever struck would pass with nothing checked.
  EXPECT_GT(failedOperations, 50);  // the sweep reached the file operations at all
}

}  // namespace
}  // namespace corvalin::monitor
