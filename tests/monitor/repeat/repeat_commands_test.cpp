#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "datafiles/data_files.h"
#include "monitor/repeat/repeat_arguments.h"
#include "monitor/repeat_fixture.h"
#include "monitor/thread_count.h"
#include "shell/lifecycle.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kUser[] = "USER000111222333";
constexpr char kGroup[] = "GROUP0001112223";

Calls times(int n, const HostCall& call) { return Calls(static_cast<size_t>(n), call); }

TEST_F(RepeatTest, RepeatSendsTheContentCountTimesInItsChat) {
  const struct {
    const char* text;
    const char* content;
    int sends;
  } cases[] = {
      {"复读你好", "你好", 1}, {"复读 你好 3", " 你好", 3},
      {"复读 你好", "", 0},  // the single word is the count: 0
      {"复读你好 0", "", 0},   {"复读你好 -2", "", 0},
      {"复读a:::b 2", "b", 2},  // what precedes the content's last ":::" is lost
  };
  for (const auto& c : cases) {
    privateMessage(kUser, "m1", c.text);
    EXPECT_EQ(settledCalls(), times(c.sends, privateSend(kUser, c.content, "m1"))) << c.text;
    groupMessage(kGroup, kUser, "m2", c.text);
    EXPECT_EQ(settledCalls(), times(c.sends, groupSend(kGroup, c.content, "m2"))) << c.text;
  }
}

TEST_F(RepeatTest, TriggerModeMasterOnlyBarsOthersSilently) {
  bindMaster();
  privateMessage(kMaster, "m0", "监控");  // an open session: a barred command is not forwarded either
  writeFile(datafiles::kMasterFile, "[设置]\r\n触发模式=主人触发\r\n");
  takeCalls();
  privateMessage(kUser, "m1", "复读你好 2");
  groupMessage(kGroup, kUser, "m2", "无艾特复读你好 2");
  EXPECT_EQ(settledCalls(), Calls{});
  privateMessage(kMaster, "m3", "复读你好 2");
  EXPECT_EQ(settledCalls(), times(2, privateSend(kMaster, "你好", "m3")));
  // Activation stays open to anyone.
  groupMessage(kGroup, kUser, "m4", "无艾特复读");
  EXPECT_EQ(settledCalls(), Calls{groupSend(kGroup, "请点击任意回调", "m4")});
}

TEST_F(RepeatTest, WithoutACallbackIdTheAnswerAsksForTheActivation) {
  privateMessage(kUser, "m1", "无艾特复读你好 2");
  groupMessage(kGroup, kUser, "m2", "无艾特复读你好 2");
  EXPECT_EQ(settledCalls(), (Calls{privateSend(kUser, "请先激活回调\r\n指令：无艾特复读", "m1"),
                                   groupSend(kGroup, "\r\n请先激活回调\r\n指令：无艾特复读", "m2")}));
}

TEST_F(RepeatTest, ActivationRegistrationAndRepeatWithoutMention) {
  bindMaster();
  privateMessage(kUser, "m1", "无艾特复读");
  EXPECT_EQ(takeCalls(), Calls{privateSend(kUser, "请点击任意回调", "m1")});
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), "[无艾特复读]\r\n状态=真\r\n");

  EXPECT_EQ(press(kGroup, "艾特", "ev-1", "cb-1"), 1);
  EXPECT_EQ(takeCalls(), (Calls{{testing::kAnswerInteraction, "ev-1", "", "", "", 0}}));
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile),
            "[无艾特复读]\r\n状态=假\r\n回调ID=cb-1\r\n群ID=" + std::string(kGroup) + "\r\n");

  // From either chat the repetitions go to the registered group, answering the callback id.
  privateMessage(kUser, "m2", "无艾特复读你好 2");
  EXPECT_EQ(settledCalls(), times(2, groupSend(kGroup, "你好", "cb-1")));
  groupMessage("OTHERGROUP", kUser, "m3", "无艾特复读 ");  // one space: a single space, once
  EXPECT_EQ(settledCalls(), Calls{groupSend(kGroup, " ", "cb-1")});

  // A second press finds 状态 "假": nothing, not even an acknowledgement.
  EXPECT_EQ(press("G2", "艾特", "ev-2", "cb-2"), 0);
  EXPECT_EQ(takeCalls(), Calls{});
  // A new activation keeps the old id until the next registration.
  groupMessage(kGroup, kUser, "m4", "无艾特复读");
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile),
            "[无艾特复读]\r\n状态=真\r\n回调ID=cb-1\r\n群ID=" + std::string(kGroup) + "\r\n");
  EXPECT_EQ(press("G2", "艾特", "ev-3", "cb-3"), 1);
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), "[无艾特复读]\r\n状态=假\r\n回调ID=cb-3\r\n群ID=G2\r\n");
}

TEST_F(RepeatTest, EachRepetitionIsResentWhileTheHostRateLimitsIt) {
  // The host refuses the first k sends of each content; it notes the clock at each send.
  std::mutex mutex;
  std::map<std::string, int> refusals{{"a", 3}, {"b", 1}, {"c", 0}};
  std::map<std::string, std::vector<std::chrono::milliseconds>> sent;
  host.setResponder([&](const HostCall& call) -> std::string {
    std::lock_guard lock(mutex);
    sent[call.text].push_back(clock.monotonicNow());
    if (refusals[call.text]-- > 0) return kRateLimitAnswer;
    return "{\"code\":0,\"message\":\"ok\",\"id\":\"x\"}";
  });
  privateMessage(kUser, "m1", "复读a");
  privateMessage(kUser, "m2", "复读b");
  privateMessage(kUser, "m3", "复读c");
  advanceWhileResending();
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent["a"].size(), 4u);
  EXPECT_EQ(sent["b"].size(), 2u);
  EXPECT_EQ(sent["c"].size(), 1u);
  for (const auto& [content, at] : sent)
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 100ms) << content;
}

TEST_F(RepeatTest, AnAnswerThatIsNotJsonEndsTheRepetitionAfterOneSend) {
  host.setResponder([](const HostCall&) { return std::string("接口调用超过频率限制"); });
  privateMessage(kUser, "m4", "复读d");
  EXPECT_EQ(settledCalls(), Calls{privateSend(kUser, "d", "m4")});
}

TEST_F(RepeatTest, AHugeCountSendsOneHundredInOrderFromTheWorkerAlone) {
  const size_t baseline = testing::baselineThreadCount();
  std::mutex mutex;
  std::set<std::thread::id> senders;
  size_t peak = 0;
  host.setResponder([&](const HostCall&) {
    std::lock_guard lock(mutex);
    senders.insert(std::this_thread::get_id());
    peak = std::max(peak, testing::processThreadCount() - baseline);
    return std::string();
  });
  groupMessage(kGroup, kUser, "m1", "复读刷屏 2000000000");
  EXPECT_EQ(settledCalls(), times(kMaxRepeatCount, groupSend(kGroup, "刷屏", "m1")));
  std::lock_guard lock(mutex);
  EXPECT_EQ(senders.size(), 1u);  // the outbox's worker, not the host's thread
  EXPECT_EQ(senders.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(peak, 1u);
}

TEST_F(RepeatTest, UninitEndsTheWorkersAtOnceAndCountsEveryRepetitionNotSent) {
  const size_t baseline = testing::baselineThreadCount();
  bindMaster();
  host.setResponder([](const HostCall&) { return std::string(kRateLimitAnswer); });
  privateMessage(kMaster, "m0", "监控");
  privateMessage(kUser, "m1", "无艾特复读");
  press(kGroup, "艾特", "ev-1", "cb-1");
  privateMessage(kUser, "m2", "复读刷屏 50");
  // The session's and the cleanup's countdowns wait, and so does the outbox's worker, which
  // holds the two refused answers (开始, 请点击任意回调) and the fifty repetitions.
  ASSERT_TRUE(waitUntil([&] { return clock.waiting() == 3; }, 20s));
  EXPECT_EQ(testing::processThreadCount(), baseline + 3);
  EXPECT_EQ(state.outbox.waiting(), 52u);
  takeCalls();

  const auto start = std::chrono::steady_clock::now();
  shell::uninitPlugin(state);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(testing::processThreadCount(), baseline);
  EXPECT_EQ(takeCalls(), Calls{testing::logLine("「Corvalin」未送达：插件停止，52条消息未发出")});
  const size_t callsAtUninit = host.calls().size();
  clock.advance(1h);
  EXPECT_EQ(host.calls().size(), callsAtUninit);
  EXPECT_EQ(fileBytes(datafiles::kRepeatFile), "<missing>");
  EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");
}

}  // namespace
}  // namespace corvalin::monitor
