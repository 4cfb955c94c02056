#include "monitor/monitor_fixture.h"

#include <thread>

#include "os/platform.h"

namespace corvalin::monitor {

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
  return waitUntil([&] { return host.calls().size() >= taken_ + count; }, timeout);
}

bool MonitorTest::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace corvalin::monitor
