// The exports themselves, compiled into this test with the module's one instance, on a file
// system that throws: nothing unwinds into the host, each export returns its default, and
// each exception is written once to the host's log. Afterwards the plugin works again.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "datafiles/ini_store.h"
#include "shell/plugin_abi.h"
#include "shell/plugin_identity.h"
#include "shell/plugin_module.h"
#include "support/fake_host.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

extern "C" {
int CORVALIN_CALL Init(char*, char*, corvalin::abi::HostText);
void CORVALIN_CALL Uninit();
void CORVALIN_CALL Enable();
corvalin::abi::HostText CORVALIN_CALL GetPluginVersion();
int CORVALIN_CALL onGroupMsg(corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                             corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                             corvalin::abi::HostText, corvalin::abi::HostText);
int CORVALIN_CALL onFriendMsg(corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                              corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                              corvalin::abi::HostText);
int CORVALIN_CALL onEventMsg(corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                             corvalin::abi::HostText, corvalin::abi::HostText, corvalin::abi::HostText,
                             corvalin::abi::HostText);
}

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";

class ExportBarrier : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    std::array<char, 256> name{}, description{};
    ASSERT_EQ(Init(name.data(), description.data(), FakeHost::instance().tableText().c_str()), 1);
    monitor::PluginState& state = shell::pluginModule().state;
    state.platform = os::Platform(faulty_, os::systemClock(), os::systemRandom());
    state.iniStore = &store_;
    ASSERT_TRUE(memory_.makeFolders(state.dataDirectory.get()));
    ASSERT_TRUE(
        memory_.write(state.dataDirectory.get() + "主人.ini", std::string("[主人]\r\n主人=") + kMaster + "\r\n"));
    Enable();
    FakeHost::instance().reset();
  }
  void TearDown() override {
    faulty_.heal();
    Uninit();
    monitor::PluginState& state = shell::pluginModule().state;
    state.platform = os::systemPlatform();
    state.iniStore = &datafiles::systemIniStore();
  }

  // Ends every worker, heals the file system and removes what a case left but the master's
  // file; returns how often the fault struck.
  int settle() {
    monitor::PluginState& state = shell::pluginModule().state;
    state.stopWorkers();
    state.reopenWorkers();
    const int strikes = faulty_.strikes();
    faulty_.heal();
    for (const char* file : {"config.ini", "复读.ini", "回复ID.ini"})
      std::ignore = memory_.remove(state.dataDirectory.get() + file);
    return strikes;
  }

  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const HostCall& call : FakeHost::instance().callsOf(kWriteLog)) lines.push_back(call.text);
    return lines;
  }

  MemoryFileSystem memory_{"bot"};
  FaultyFileSystem faulty_{memory_};
  datafiles::PortableIniStore store_{faulty_};
};

struct ExportCall {
  const char* name;
  std::function<int()> call;  // the export's result as a number (0 for those without one)
  int fallback;
};

TEST_F(ExportBarrier, AThrowingFileSystemNeverReachesTheHost) {
  const ExportCall exports[] = {
      {"onFriendMsg", [] { return onFriendMsg(nullptr, kMaster, "m1", "监控", nullptr, nullptr, nullptr); }, 0},
      {"onGroupMsg", [] { return onGroupMsg(nullptr, "G1", "U1", "g1", "你好", nullptr, nullptr, nullptr); }, 0},
      {"onEventMsg",
       [] { return onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "e1", "测试", "{\"id\":\"i1\"}"); }, 0},
      {"Enable",
       [] {
         Enable();
         return 0;
       },
       0},
  };
  int struck = 0;
  for (const ExportCall& e : exports) {
    for (size_t kind = 0; kind < kFileOperationKinds; ++kind) {
      const auto operation = static_cast<FileOperation>(kind);
      SCOPED_TRACE(std::string(e.name) + " with " + nameOf(operation) + " throwing");
      FakeHost::instance().reset();
      faulty_.failNth(operation, 1, true, FaultyFileSystem::Fault::kThrow);
      EXPECT_EQ(e.call(), e.fallback);
      // A worker the call started may meet the fault too: every exception, the export's and
      // theirs, is one line once they have all ended.
      const int strikes = settle();
      struck += strikes > 0;
      EXPECT_EQ(logLines(),
                std::vector<std::string>(static_cast<size_t>(strikes),
                                         std::string("「Corvalin」内部错误：injected fault: ") + nameOf(operation)));
    }
  }
  std::printf("figure export_barrier_cases %zu struck %d\n", std::size(exports) * kFileOperationKinds, struck);
  EXPECT_GT(struck, 0);
  // Healed, the plugin works as before.
  faulty_.heal();
  FakeHost::instance().reset();
  EXPECT_EQ(std::string(GetPluginVersion()), shell::kVersionText);
  onFriendMsg(nullptr, kMaster, "m9", "删除所有ID", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().calls(), (std::vector<HostCall>{privateSend(kMaster, "删除成功", "m9")}));
}

TEST_F(ExportBarrier, UninitThatThrowsStillClosesTheDoor) {
  faulty_.failNth(FileOperation::kRemove, 1, true, FaultyFileSystem::Fault::kThrow);
  Uninit();
  EXPECT_EQ(logLines(), (std::vector<std::string>{"「Corvalin」内部错误：injected fault: remove"}));
  FakeHost::instance().reset();
  // Closed: every call returns its default at once and touches nothing.
  EXPECT_EQ(onFriendMsg(nullptr, kMaster, "m1", "监控", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FakeHost::instance().calls(), std::vector<HostCall>{});
  EXPECT_FALSE(shell::pluginModule().quiet.load());  // its workers may still run: not to be freed
  // Init opens it again.
  std::array<char, 256> name{}, description{};
  faulty_.heal();
  EXPECT_EQ(Init(name.data(), description.data(), FakeHost::instance().tableText().c_str()), 1);
  onFriendMsg(nullptr, kMaster, "m2", "删除所有ID", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().calls(), (std::vector<HostCall>{privateSend(kMaster, "删除成功", "m2")}));
}

}  // namespace
}  // namespace corvalin::testing
