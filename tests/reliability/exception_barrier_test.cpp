// The exception barrier through the real library: a message so large that the plugin runs
// out of memory copying and forwarding it. Nothing unwinds into the host: the callback returns
// 0, the exception is written to the host's log, and the plugin goes on working.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "MASTER000111222333";

constexpr size_t kHugeText = size_t{256} << 20;

#ifdef _WIN32
// Fills the 32-bit address space with blocks that are never touched, but for `headroom`, for
// the object's life.
class MemoryLimit {
 public:
  explicit MemoryLimit(size_t headroom) {
    constexpr size_t kBlock = size_t{16} << 20;
    ballast_.reserve(256);  // 4 GiB: the vector itself never grows while memory runs out
    try {
      while (ballast_.size() < ballast_.capacity()) ballast_.emplace_back(new char[kBlock]);
    } catch (const std::bad_alloc&) {
    }
    for (size_t freed = 0; freed < headroom && !ballast_.empty(); freed += kBlock) ballast_.pop_back();
  }
  bool applied() const { return !ballast_.empty(); }

 private:
  std::vector<std::unique_ptr<char[]>> ballast_;
};
#else

// Caps the address space a little above what the process uses now, for the object's life.
class MemoryLimit {
 public:
  explicit MemoryLimit(size_t headroom) {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    if (getrlimit(RLIMIT_AS, &saved_) != 0) return;
    rlimit capped = saved_;
    capped.rlim_cur = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + headroom;
    applied_ = setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~MemoryLimit() {
    if (applied_) setrlimit(RLIMIT_AS, &saved_);
  }
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};
#endif

TEST(ExceptionBarrier, RunningOutOfMemoryInACallbackReachesOnlyTheHostsLog) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve the address space that the limit would cap";
#endif
  ASSERT_TRUE(preparePluginDataFolder(kMaster));
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const auto& api = plugin->exports();
  api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr);  // forwards copy the text again
  FakeHost::instance().reset();

  int result = -1;
  {
    std::string huge(kHugeText, 'x');
    const MemoryLimit limit(size_t{32} << 20);
    ASSERT_TRUE(limit.applied());
    result = api.onGroupMsg(nullptr, "G1", "U1", "big", huge.c_str(), nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(result, 0);
  std::vector<std::string> logged;
  for (const HostCall& call : FakeHost::instance().callsOf(kWriteLog)) logged.push_back(call.text);
  EXPECT_EQ(logged, std::vector<std::string>{"「Corvalin」内部错误：std::bad_alloc"});

  // It goes on: the next message is forwarded.
  FakeHost::instance().reset();
  api.onGroupMsg(nullptr, "G1", "U1", "small", "hello", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().callsOf(kSendPrivate).size(), 1u);
  api.Uninit();
}

}  // namespace
}  // namespace corvalin::testing
