// The real plugin under load: 32 host threads deliver forwards, the master's commands (which
// refresh the open session), events and repeat commands, while the host rate-limits every
// other send. Afterwards each forward holds one registry number of its own, every expected
// send reached the host exactly once, and Uninit leaves no thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "monitor/thread_count.h"
#include "os/platform.h"
#include "reliability/cycle_count.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/wait_until.h"

namespace corvalin::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kMaster[] = "MASTER000111222333";
constexpr char kGroup[] = "GROUP000111222333444";
constexpr char kAccepted[] = "{\"code\":0,\"message\":\"ok\"}";
constexpr int kThreads = 32;
#ifdef _WIN32
constexpr int kModerateMessages = 3200;  // the profile functions under Wine slow down as the registry grows
#else
constexpr int kModerateMessages = 20000;
#endif
// The count at the end of each repeat command. With every odd send refused, 2 repetitions take 4
// sends.
constexpr int kRepetitions = 2;
// Kinds of message, by position in each thread's sequence.
enum class Kind { kForward, kQuery, kEvent, kRepeat };
// The residues modulo 25 are 7, 3 and 11, so no position matches two tests and their order is
// free. Positions 0 to 99 hold 1 repeat, 2 queries, 4 events and 93 forwards.
Kind kindAt(int i) {
  if (i % 100 == 7) return Kind::kRepeat;
  if (i % 50 == 3) return Kind::kQuery;
  if (i % 25 == 11) return Kind::kEvent;
  return Kind::kForward;
}

// Empty when `before` is missing. When `after` is missing, the length reaches past the end and
// substr cuts it to the rest of the text.
std::string between(const std::string& text, const std::string& before, const std::string& after) {
  const size_t at = text.find(before);
  if (at == std::string::npos) return {};
  const size_t start = at + before.size();
  return text.substr(start, text.find(after, start) - start);
}

// The rate-limiting host: every odd send of a repetition's content is refused, every even
// one accepted, so each repetition is sent twice and delivered once.
class RateLimiter {
 public:
  // Runs on whichever thread makes the host call, so the lock covers both maps. Attempts are
  // counted per text: sends 1 and 3 are refused, 2 and 4 accepted. Texts that do not begin with
  // "rep" get an empty answer and are not counted.
  std::string answer(const HostCall& call) {
    if (!call.text.starts_with("rep")) return {};
    std::lock_guard lock(mutex_);
    const int attempt = ++attempts_[call.text];
    if (attempt % 2 == 1) return kRateLimitAnswer;
    ++accepted_[call.text];
    return kAccepted;
  }
  // Returns a copy, so the caller can iterate while senders are still being answered.
  std::map<std::string, int> accepted() {
    std::lock_guard lock(mutex_);
    return accepted_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> attempts_, accepted_;
};

TEST(Load, ThirtyTwoHostThreadsDuringAnOpenSession) {
  const int total = roundsFromEnvironment("CORVALIN_LOAD_MESSAGES", kModerateMessages);
  const int perThread = total / kThreads;
  FakeHost& host = FakeHost::instance();
  host.reset();
  RateLimiter limiter;
  host.setResponder([&](const HostCall& call) { return limiter.answer(call); });
  preparePluginDataFolder(kMaster);
  std::thread([] {}).join();
  const size_t threadsBefore = processThreadCount();
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  ASSERT_TRUE(plugin) << error;
  const loader::PluginExports& api = plugin->exports();
  ASSERT_EQ(api.onFriendMsg(nullptr, kMaster, "open", "监控", nullptr, nullptr, nullptr), 0);

  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string user = "USER" + std::to_string(t);
      for (int i = 0; i < perThread; ++i) {
        const std::string id = "t" + std::to_string(t) + "m" + std::to_string(i);
        switch (kindAt(i)) {
          case Kind::kForward:
            api.onGroupMsg(nullptr, kGroup, user.c_str(), id.c_str(), id.c_str(), nullptr, nullptr, nullptr);
            break;
          case Kind::kQuery:
            api.onFriendMsg(nullptr, kMaster, id.c_str(), "查询1", nullptr, nullptr, nullptr);
            break;
          case Kind::kEvent: {
            const std::string op = "OP" + id + "hidden-part";  // ShortId keeps the part before the last 11 bytes
            api.onEventMsg(nullptr, "FRIEND_ADD", op.c_str(), op.c_str(), id.c_str(), nullptr, "{}");
            break;
          }
          case Kind::kRepeat: {
            const std::string text = "复读rep" + id + " " + std::to_string(kRepetitions);
            api.onFriendMsg(nullptr, user.c_str(), id.c_str(), text.c_str(), nullptr, nullptr, nullptr);
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The expected sends, per kind.
  std::set<std::string> forwards, queries, events, repeats;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < perThread; ++i) {
      const std::string id = "t" + std::to_string(t) + "m" + std::to_string(i);
      switch (kindAt(i)) {
        case Kind::kForward:
          forwards.insert(id);
          break;
        case Kind::kQuery:
          queries.insert(id);
          break;
        case Kind::kEvent:
          events.insert("OP" + id);
          break;
        case Kind::kRepeat:
          repeats.insert("rep" + id);
      }
    }
  const auto allDelivered = [&] {
    const auto accepted = limiter.accepted();
    size_t done = 0;
    for (const auto& [text, count] : accepted) done += count;
    return done >= repeats.size() * kRepetitions;
  };
  waitUntil(allDelivered, 120s);
  api.Uninit();
  // Nothing was still waiting to be sent once all had been delivered: no stop line.
  for (const HostCall& line : host.callsOf(kWriteLog))
    EXPECT_EQ(line.text.find("插件停止"), std::string::npos) << line.text;
  EXPECT_EQ(processThreadCount(), threadsBefore) << "threads left after Uninit";
  const std::vector<HostCall> calls = host.calls();
  plugin.reset();

  // Repetitions: each delivered exactly once per repetition.
  const auto accepted = limiter.accepted();
  EXPECT_EQ(accepted.size(), repeats.size());
  for (const auto& [text, count] : accepted) EXPECT_EQ(count, kRepetitions) << text;

  // Forwards: one registry entry per forward, numbers 1..n, each forwarded once under its number.
  const std::string registry = os::systemFileSystem().read(pluginDataFolder() + "回复ID.ini").value_or("");
  std::map<int, std::string> registered;
  size_t pos = registry.find("\r\n") + 2;
  while (pos < registry.size()) {
    const size_t end = registry.find("\r\n", pos);
    const std::string line = registry.substr(pos, end - pos);
    pos = end + 2;
    const int number = std::atoi(line.c_str());
    const std::string id = between(line, std::string("=") + kGroup + ":", ":2");
    EXPECT_TRUE(registered.emplace(number, id).second) << "number " << number << " registered twice";
  }
  EXPECT_EQ(registered.size(), forwards.size());
  if (!registered.empty()) {
    EXPECT_EQ(registered.rbegin()->first, static_cast<int>(forwards.size()));
  }
  std::set<int> forwardedNumbers;
  std::map<std::string, int> queryAnswers, reports;
  std::set<std::string> references = queries;
  references.insert("open");
  for (const HostCall& call : calls) {
    if (call.text.find("┃收到群聊消息") != std::string::npos) {
      const int number = std::atoi(between(call.text, "┃可用「回复", "  xxx").c_str());
      EXPECT_TRUE(forwardedNumbers.insert(number).second) << "number " << number << " forwarded twice";
      EXPECT_EQ(between(call.text, "┃消息内容：", "\r\n"), registered[number]) << "forward " << number;
      EXPECT_TRUE(call.operation == kSendPrivate && call.target == kMaster && references.count(call.reference));
    } else if (call.text.find("┃被添加好友") != std::string::npos) {
      ++reports[between(call.text, "┃添加好友：┃", "...")];
    } else if (queries.count(call.reference)) {
      ++queryAnswers[call.reference];
    }
  }
  EXPECT_EQ(forwardedNumbers.size(), forwards.size());
  EXPECT_EQ(reports.size(), events.size());
  for (const auto& [op, count] : reports) EXPECT_TRUE(events.count(op) && count == 1) << op;
  EXPECT_EQ(queryAnswers.size(), queries.size());
  for (const auto& [id, count] : queryAnswers) EXPECT_EQ(count, 3) << id;

  const int delivered = perThread * kThreads;
  std::printf(
      "figure load_messages %d\nfigure load_seconds %.2f\nfigure load_messages_per_second %.0f\n"
      "figure load_forwards %zu queries %zu events %zu repeat_commands %zu\n",
      delivered, seconds, delivered / seconds, forwards.size(), queries.size(), events.size(), repeats.size());
}

}  // namespace
}  // namespace corvalin::testing
