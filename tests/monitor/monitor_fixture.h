// A plugin state on a temp folder, talking to the fake host, its time on a manual clock; and
// the helpers the monitor's tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/ini_store.h"
#include "monitor/message_handler.h"
#include "monitor/plugin_state.h"
#include "support/fake_host.h"
#include "support/faulty_file_system.h"
#include "support/manual_clock.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace corvalin::monitor {

using testing::waitUntil;

inline constexpr char kMaster[] = "MASTER000111222333";

// A plugin state on in-memory files that can be made to fail, with the portable store over
// them and the master bound, talking to the fake host (reset); its data folder `kFolder`.
struct InMemoryPluginState {
  static constexpr char kFolder[] = "bot/插件数据/Corvalin/";
  InMemoryPluginState();
  testing::MemoryFileSystem memory{"bot"};
  testing::FaultyFileSystem files{memory};
  datafiles::PortableIniStore store{files};
  testing::ManualClock clock;
  PluginState state;
};

class MonitorTest : public ::testing::Test {
 protected:
  MonitorTest();
  ~MonitorTest() override;

  void bindMaster(const std::string& id = kMaster);
  void privateMessage(const std::string& sender, const std::string& messageId, const std::string& text);
  void groupMessage(const std::string& group, const std::string& sender, const std::string& messageId,
                    const std::string& text);

  // The file's bytes, or "<missing>".
  std::string fileBytes(const std::string& name) const;
  void writeFile(const std::string& name, const std::string& bytes) const;

  // What the host received since the last call, in order.
  std::vector<testing::HostCall> takeCalls();
  // Waits until the host has received `count` calls beyond those taken, or `timeout` has passed.
  bool waitForCalls(size_t count, std::chrono::milliseconds timeout);

  testing::FakeHost& host = testing::FakeHost::instance();
  testing::TempFolder folder;
  testing::ManualClock clock;
  PluginState state;

 private:
  size_t taken_ = 0;
};

}  // namespace corvalin::monitor
