// The one delivery engine through the real library (libcorvalin.so, or Corvalin.dll under
// Wine), loaded as a host loads it: a flood of repetitions stays within its bounds while the
// master's own sends go on, a stranger's full share costs the master nothing, the stop line
// counts what it drops, Init again while the worker resends, Uninit from inside a host
// function, and no file touched before Init. Every wait is for what it checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gateway/host_abi.h"
#include "monitor/thread_count.h"
#include "os/platform.h"
#include "reliability/cycle_count.h"
#include "reliability/plugin_under_test.h"
#include "reliability/process_counters.h"
#include "support/fake_host.h"
#include "support/plugin_data_folder.h"
#include "support/temp_folder.h"
#include "support/undelivered_lines.h"
#include "support/wait_until.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvalin::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Word = gateway::HostWord;

constexpr char kMaster[] = "MASTER000111222333";
constexpr char kRefusedGroup[] = "REFUSEDGROUP000111";

#ifdef _WIN32
constexpr bool kWine = true;
#else
constexpr bool kWine = false;
#endif

std::vector<std::string> logTexts() {
  std::vector<std::string> texts;
  for (const HostCall& line : FakeHost::instance().callsOf(kWriteLog)) texts.push_back(line.text);
  return texts;
}

std::vector<std::string> stopLines() {
  std::vector<std::string> lines;
  for (const std::string& text : logTexts())
    if (text.starts_with(kStopLineLead)) lines.push_back(text);
  return lines;
}

bool anyInternalError() {
  for (const std::string& text : logTexts())
    if (text.find("内部错误") != std::string::npos) return true;
  return false;
}

class PluginDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    ASSERT_TRUE(preparePluginDataFolder(kMaster));
    baseline_ = baselineThreadCount();
  }
  void TearDown() override {
    // The tests' responders use what their bodies held: a stop line now goes to the default one.
    FakeHost::instance().setResponder({});
    if (plugin_) plugin_->exports().Uninit();
    plugin_.reset();
    FakeHost::instance().reset();
    removeTree(pluginDataFolder());
  }
  const loader::PluginExports& load(const std::string& table = {}) {
    std::string error;
    plugin_ = loadEnabledPlugin(&error, table);
    EXPECT_TRUE(plugin_) << error;
    return plugin_->exports();
  }
  // No thread of the plugin is left: nothing of it can call the host any more.
  bool pluginThreadsGone() {
    return waitUntil([&] { return processThreadCount() == baseline_; });
  }

  size_t baseline_ = 0;
  std::unique_ptr<loader::PluginLibrary> plugin_;
};

// The flood's group send function: refuses the refused group without recording its megabyte
// texts (the fake host would keep every one); every other send goes to the fake host.
std::atomic<size_t> floodRefusals{0};
Word CORVALIN_HOST_CALL floodSendGroup(Word target, Word content, Word third, Word reference) {
  static const std::string refusal = kRateLimitAnswer;
  const char* to = reinterpret_cast<const char*>(target);
  if (std::string_view(to) == kRefusedGroup) {
    ++floodRefusals;
    return reinterpret_cast<Word>(refusal.c_str());
  }
  static const std::string none;
  FakeHost::instance().record({kSendGroup, to, reinterpret_cast<const char*>(content),
                               reinterpret_cast<const char*>(third), reinterpret_cast<const char*>(reference), 0});
  return reinterpret_cast<Word>(none.c_str());
}

std::string floodTable() {
  std::string table = FakeHost::instance().tableText();
  const std::string member = "\"" + std::string(kSendGroup) + "\":";
  const size_t at = table.find(member) + member.size();
  const size_t end = table.find_first_of(",}", at);
  return table.replace(at, end - at, std::to_string(reinterpret_cast<Word>(&floodSendGroup)));
}

// 复读<1 MiB> 100 from a refused group, again and again: the outbox holds at most a thousand
// entries and 64 MiB (the repetitions of a command share one copy), gives the rest up in the
// log, and the master's own 复读 in his chat goes out within a second.
TEST_F(PluginDelivery, AFloodOfRepetitionsStaysWithinItsBoundsAndDelaysNoOtherChat) {
  const int commands = roundsFromEnvironment("CORVALIN_FLOOD_COMMANDS", kWine ? 60 : 150);
  const loader::PluginExports& api = load(floodTable());
  const std::string command = "复读" + std::string(1 << 20, 'x') + " 100";
  const size_t heapBefore = processHeapBytes();
  size_t heapPeak = heapBefore;
  const auto start = Clock::now();
  for (int i = 0; i < commands; ++i) {
    const std::string id = "f" + std::to_string(i);
    api.onGroupMsg(nullptr, kRefusedGroup, "STRANGER0001", id.c_str(), command.c_str(), nullptr, nullptr, nullptr);
    if (i % 20 == 0) heapPeak = std::max(heapPeak, processHeapBytes());
  }
  const double floodSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  heapPeak = std::max(heapPeak, processHeapBytes());

  const auto asked = Clock::now();
  api.onFriendMsg(nullptr, kMaster, "own", "复读主人的 1", nullptr, nullptr, nullptr);
  ASSERT_TRUE(waitUntil([] { return !FakeHost::instance().callsOf(kSendPrivate).empty(); }));
  const auto took = Clock::now() - asked;
  EXPECT_EQ(FakeHost::instance().callsOf(kSendPrivate), std::vector<HostCall>{privateSend(kMaster, "主人的", "own")});
  EXPECT_LT(took, 1s);
  EXPECT_FALSE(anyInternalError());
  EXPECT_GT(floodRefusals.load(), 0u);

  api.Uninit();
  ASSERT_EQ(stopLines().size(), 1u);
  const size_t counted = sendsCountedIn(stopLines().front());
  // The stop finds the outbox full, but for the place the master's repetition took from the
  // flood's latest entry (a give-up that may have had a line of its own) and left once delivered.
  EXPECT_GE(counted, 999u);
  size_t told = 0;
  for (const std::string& text : logTexts())
    if (text.starts_with(kUndeliveredLead)) told += sendsCountedIn(text);
  EXPECT_EQ(told, static_cast<size_t>(commands) * 100) << "every send of the flood given up or dropped, and told";
  const double heldMiB = (static_cast<double>(heapPeak) - static_cast<double>(heapBefore)) / (1 << 20);
  EXPECT_LT(heldMiB, 64 + 16);  // 64 MiB at most held, and the command being read
  std::printf(
      "figure flood_commands %d\nfigure flood_seconds %.1f\nfigure flood_heap_growth_mib %.1f\n"
      "figure flood_master_send_ms %lld\nfigure flood_stop_line_counted %zu\n",
      commands, floodSeconds, heldMiB,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()), counted);
}

// The number a forward invites the master to answer it with.
int forwardNumber(const std::string& text) {
  const std::string lead = "可用「回复";
  const size_t at = text.find(lead);
  return at == std::string::npos ? 0 : std::atoi(text.substr(at + lead.size()).c_str());
}

// A stranger fills the outbox with refused answers in his group; the master's fifty forwards,
// every other one refused once, all reach him, in order.
TEST_F(PluginDelivery, AStrangersFullShareCostsTheMasterNothing) {
  std::mutex mutex;
  std::set<int> refusedOnce;
  std::vector<int> delivered;  // the forwards' numbers, as the master received them
  FakeHost::instance().setResponder([&](const HostCall& call) {
    if (call.target == kRefusedGroup) return std::string(kRateLimitAnswer);
    const int number = forwardNumber(call.text);
    std::lock_guard lock(mutex);
    if (number % 2 == 0 && number > 0 && refusedOnce.insert(number).second) return std::string(kRateLimitAnswer);
    if (number > 0) delivered.push_back(number);
    return std::string("{\"code\":0}");
  });
  const loader::PluginExports& api = load();
  api.onFriendMsg(nullptr, kMaster, "open", "监控", nullptr, nullptr, nullptr);
  for (int i = 0; i < 1100; ++i) {
    const std::string id = "s" + std::to_string(i);
    api.onGroupMsg(nullptr, kRefusedGroup, "STRANGER0001", id.c_str(), "无艾特复读", nullptr, nullptr, nullptr);
  }
  for (int i = 0; i < 50; ++i) {
    const std::string id = "g" + std::to_string(i);
    api.onGroupMsg(nullptr, "OTHERGROUP000111", "USER0001", id.c_str(), id.c_str(), nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(mutex);
    return delivered.size() >= 50;
  }));
  api.Uninit();  // while the responder's locals live
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[static_cast<size_t>(i)] = i + 1;
  std::lock_guard lock(mutex);
  EXPECT_EQ(delivered, expected);
  EXPECT_EQ(refusedOnce.size(), 25u);
  EXPECT_FALSE(anyInternalError());
}

// Two repetitions held, then Uninit: the stop line counts two, every time.
TEST_F(PluginDelivery, TheStopLineCountsBothHeldRepetitionsInEveryRun) {
  const int runs = roundsFromEnvironment("CORVALIN_STOP_RUNS", 50);
  int countedTwo = 0;
  for (int run = 0; run < runs; ++run) {
    FakeHost::instance().reset();
    FakeHost::instance().setResponder([](const HostCall& call) {
      return call.target == kRefusedGroup ? std::string(kRateLimitAnswer) : std::string();
    });
    const loader::PluginExports& api = load();
    api.onGroupMsg(nullptr, kRefusedGroup, "USER0001", "r", "复读两条 2", nullptr, nullptr, nullptr);
    ASSERT_TRUE(waitUntil([] { return !FakeHost::instance().callsOf(kSendGroup).empty(); }));
    api.Uninit();
    const std::vector<std::string> lines = stopLines();
    if (lines == std::vector<std::string>{std::string(kStopLineLead) + "2条消息未发出"}) ++countedTwo;
    plugin_.reset();
    ASSERT_TRUE(pluginThreadsGone());
  }
  EXPECT_EQ(countedTwo, runs);
  std::printf("figure stop_line_counted_two %d of %d\n", countedTwo, runs);
}

// Init again and again, with the same table, while the worker resends into 500 chats: each
// send keeps the table it started with, and the process lives.
TEST_F(PluginDelivery, InitAgainWhileTheWorkerResendsIntoFiveHundredChats) {
  const int inits = roundsFromEnvironment("CORVALIN_INIT_RACE", kWine ? 20000 : 60000);
  std::atomic<size_t> resends{0};
  FakeHost::instance().setResponder([&](const HostCall& call) {
    if (call.operation == kWriteLog) return std::string();
    ++resends;
    return std::string(kRateLimitAnswer);
  });
  const loader::PluginExports& api = load();
  for (int chat = 0; chat < 500; ++chat) {
    const std::string group = "GROUP" + std::to_string(100000 + chat);
    api.onGroupMsg(nullptr, group.c_str(), "USER0001", "r", "复读刷屏 1", nullptr, nullptr, nullptr);
  }
  ASSERT_TRUE(waitUntil([&] { return resends.load() >= 1000; }));  // resending, every chat in turn
  const std::string table = FakeHost::instance().tableText();
  char name[256], description[256];
  const auto start = Clock::now();
  for (int i = 0; i < inits; ++i) ASSERT_EQ(api.Init(name, description, table.c_str()), 1);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const size_t resentDuring = resends.load();
  api.Uninit();
  EXPECT_EQ(stopLines(), std::vector<std::string>{std::string(kStopLineLead) + "500条消息未发出"});
  EXPECT_FALSE(anyInternalError());
  std::printf("figure init_race_inits %d\nfigure init_race_seconds %.1f\nfigure init_race_sends %zu\n", inits, seconds,
              resentDuring);
}

// Uninit from inside a host function on a callback's thread: it returns, the callback returns,
// nothing of the plugin runs afterwards and a later Init starts it again.
TEST_F(PluginDelivery, UninitFromInsideAHostFunctionOnACallbackThreadReturns) {
  const loader::PluginExports* api = nullptr;
  std::atomic<bool> uninitReturned{false};
  FakeHost::instance().setResponder([&](const HostCall& call) {
    if (call.text == "开始" && !uninitReturned) {
      api->Uninit();
      uninitReturned = true;
    }
    return std::string();
  });
  api = &load();
  EXPECT_EQ(api->onFriendMsg(nullptr, kMaster, "m1", "监控", nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(uninitReturned.load());
  EXPECT_TRUE(pluginThreadsGone());
  // The door is closed: the callbacks do nothing until the next Init.
  const size_t calls = FakeHost::instance().calls().size();
  EXPECT_EQ(api->onFriendMsg(nullptr, "USER0001", "m2", "复读x 2", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FakeHost::instance().calls().size(), calls);
  char name[256], description[256];
  ASSERT_EQ(api->Init(name, description, FakeHost::instance().tableText().c_str()), 1);
  api->Enable();
  EXPECT_EQ(api->onFriendMsg(nullptr, kMaster, "m3", "监控", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FakeHost::instance().calls().back(), privateSend(kMaster, "开始", "m3"));
}

// Uninit from inside a host function on the worker's thread (a resend): it returns, the worker
// ends after its call, and the stop line counts the refused send it was making.
TEST_F(PluginDelivery, UninitFromInsideTheWorkersResendReturnsAndTheWorkerEnds) {
  const loader::PluginExports* api = nullptr;
  const std::thread::id host = std::this_thread::get_id();
  std::atomic<bool> uninitReturned{false};
  FakeHost::instance().setResponder([&](const HostCall& call) {
    if (call.operation == kWriteLog) return std::string();
    if (std::this_thread::get_id() != host && !uninitReturned) {
      api->Uninit();
      uninitReturned = true;
    }
    return std::string(kRateLimitAnswer);
  });
  api = &load();
  api->onGroupMsg(nullptr, kRefusedGroup, "USER0001", "r", "复读重发 1", nullptr, nullptr, nullptr);
  ASSERT_TRUE(waitUntil([&] { return uninitReturned.load(); }));
  ASSERT_TRUE(pluginThreadsGone());
  EXPECT_EQ(stopLines(), std::vector<std::string>{std::string(kStopLineLead) + "1条消息未发出"});
  const size_t calls = FakeHost::instance().calls().size();
  plugin_.reset();  // unloads the library
  EXPECT_EQ(FakeHost::instance().calls().size(), calls);
  EXPECT_EQ(processThreadCount(), baseline_);
}

// Init from inside the worker's resend while another thread's Uninit waits for that worker:
// Init returns at once instead of waiting for the Uninit, and both end.
TEST_F(PluginDelivery, InitFromTheWorkersResendDuringUninitReturnsAtOnce) {
  const loader::PluginExports* api = nullptr;
  std::atomic<bool> workerInCall{false}, doorClosed{false}, initReturned{false};
  std::atomic<int> initResult{-1};
  FakeHost::instance().setResponder([&](const HostCall& call) {
    if (call.operation != kSendGroup || call.target != kRefusedGroup) return std::string();
    if (!workerInCall.exchange(true)) {
      EXPECT_TRUE(waitUntil([&] { return doorClosed.load(); }));
      char name[256], description[256];
      initResult = api->Init(name, description, FakeHost::instance().tableText().c_str());
      initReturned = true;
    }
    return std::string(kRateLimitAnswer);
  });
  api = &load();
  // Repetitions are sent by the worker alone.
  api->onGroupMsg(nullptr, kRefusedGroup, "USER0001", "r", "复读重发 1", nullptr, nullptr, nullptr);
  ASSERT_TRUE(waitUntil([&] { return workerInCall.load(); }));
  std::atomic<bool> uninitReturned{false};
  std::thread uninit([&] {
    api->Uninit();
    uninitReturned = true;
  });
  // The door is closed once a 状态 from the master gets no answer: the Uninit then holds its
  // turn and waits for the worker.
  ASSERT_TRUE(waitUntil([&] {
    const size_t before = FakeHost::instance().callsOf(kSendPrivate).size();
    api->onFriendMsg(nullptr, kMaster, "s", "状态", nullptr, nullptr, nullptr);
    return FakeHost::instance().callsOf(kSendPrivate).size() == before;
  }));
  doorClosed = true;
  const bool bothEnded = waitUntil([&] { return initReturned && uninitReturned; }, 20s);
  if (!bothEnded) uninit.detach();  // deadlocked: the process cannot end it
  ASSERT_TRUE(bothEnded);
  uninit.join();
  EXPECT_EQ(initResult.load(), 0);
  EXPECT_TRUE(pluginThreadsGone());
}

#ifdef _WIN32
std::string windowsFolder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\";
}
#endif

// Before the first Init no export touches a file: Uninit deletes nothing, messages write
// nothing (here in the working folder, nor under Wine in the Windows folder).
TEST_F(PluginDelivery, BeforeInitNoExportTouchesAFile) {
  TempFolder working;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(nativePath(working.path()));
  os::FileSystem& files = os::systemFileSystem();
  ASSERT_TRUE(files.write(working.file("config.ini"), "[host]\r\nmine=1\r\n"));
  ASSERT_TRUE(files.write(working.file("复读.ini"), "[host]\r\nmine=2\r\n"));
#ifdef _WIN32
  const bool masterFileBefore = files.exists(windowsFolder() + "主人.ini");
#endif
  std::string error;
  auto plugin =
      loader::PluginLibrary::load(executableFolder() + os::kPathSeparator + loader::PluginLibrary::fileName(), &error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& api = plugin->exports();
  api.Uninit();
  api.Enable();
  for (const char* text : {"#设置主人", "复读x 2", "无艾特复读", "无艾特复读x 2", "监控", "hello"}) {
    api.onFriendMsg(nullptr, kMaster, "m", text, nullptr, nullptr, nullptr);
    api.onGroupMsg(nullptr, "G1", kMaster, "g", text, nullptr, nullptr, nullptr);
  }
  api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "测试", "{\"id\":\"x\"}");
  api.Uninit();
  EXPECT_EQ(files.read(working.file("config.ini")), "[host]\r\nmine=1\r\n");
  EXPECT_EQ(files.read(working.file("复读.ini")), "[host]\r\nmine=2\r\n");
  for (const char* name : {"主人.ini", "回复ID.ini", "屏蔽.ini"})
    EXPECT_FALSE(files.exists(working.file(name))) << name;
#ifdef _WIN32
  EXPECT_EQ(files.exists(windowsFolder() + "主人.ini"), masterFileBefore);
#endif
  std::filesystem::current_path(previous);
  EXPECT_TRUE(FakeHost::instance().calls().empty());
  ASSERT_TRUE(pluginThreadsGone());
}

}  // namespace
}  // namespace corvalin::testing
