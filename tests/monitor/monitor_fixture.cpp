#include "monitor/monitor_fixture.h"

#include "os/platform.h"

namespace corvalin::monitor {

InMemoryPluginState::InMemoryPluginState() {
  state.platform = os::Platform(files, clock, os::systemRandom());
  state.iniStore = &store;
  state.dataDirectory.set(kFolder);
  EXPECT_TRUE(memory.makeFolders(kFolder));
  testing::FakeHost::instance().reset();
  EXPECT_TRUE(state.gateway.loadTable(testing::FakeHost::instance().tableText()));
  state.masterId.set(kMaster);
}

MonitorTest::MonitorTest() {
  host.reset();
  state.dataDirectory.set(folder.path());
  state.platform = os::Platform(os::systemFileSystem(), clock, os::systemRandom());
  EXPECT_TRUE(state.gateway.loadTable(host.tableText()));
}

MonitorTest::~MonitorTest() { state.stopWorkers(); }

void MonitorTest::bindMaster(const std::string& id) { state.masterId.set(id); }

void MonitorTest::privateMessage(const std::string& sender, const std::string& messageId, const std::string& text) {
  EXPECT_EQ(handlePrivateMessage(state, sender, messageId, text), 0);
}

void MonitorTest::groupMessage(const std::string& group, const std::string& sender, const std::string& messageId,
                               const std::string& text) {
  EXPECT_EQ(handleGroupMessage(state, group, sender, messageId, text), 0);
}

std::string MonitorTest::fileBytes(const std::string& name) const {
  return os::systemFileSystem().read(folder.file(name)).value_or("<missing>");
}

void MonitorTest::writeFile(const std::string& name, const std::string& bytes) const {
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(name), bytes));
}

std::vector<testing::HostCall> MonitorTest::takeCalls() {
  const std::vector<testing::HostCall> all = host.calls();
  std::vector<testing::HostCall> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
  taken_ = all.size();
  return fresh;
}

bool MonitorTest::waitForCalls(size_t count, std::chrono::milliseconds timeout) {
  return testing::waitUntil([&] { return host.calls().size() >= taken_ + count; }, timeout);
}

}  // namespace corvalin::monitor
