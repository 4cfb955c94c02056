// Nothing silent, as a property: in thousands of runs on the manual clock, with random refusal
// patterns, random sends of every kind through the handlers (forwards, answers, 回复 and its
// answer, repetitions), random passes of time and a stop at a random moment (between two
// steps, or from inside a random host call on whichever thread makes it), every send the
// plugin made is delivered exactly once or counted in exactly one give-up or stop line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "datafiles/ini_store.h"
#include "monitor/message_handler.h"
#include "monitor/plugin_state.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "support/memory_file_system.h"
#include "support/undelivered_lines.h"

namespace corvalin::monitor {
namespace {

using namespace std::chrono_literals;
using testing::HostCall;
using testing::kStopLineLead;
using testing::kUndeliveredLead;
using testing::sendsCountedIn;

constexpr char kFolder[] = "bot/插件数据/Corvalin/";
constexpr char kMaster[] = "MASTER000111222333";
constexpr char kSessionGroup[] = "SESSIONGROUP0001";
const char* const kGroups[] = {kSessionGroup, "GROUP0000000001", "GROUP0000000002"};

constexpr int kDefaultRuns = 3000;

int runsFromEnvironment() {
  const char* runs = std::getenv("CORVALIN_PROPERTY_RUNS");
  return runs ? std::atoi(runs) : kDefaultRuns;
}

struct Figures {
  size_t runs = 0, sends = 0, delivered = 0, givenUp = 0, stopped = 0, refusals = 0, stopsInsideCalls = 0;
};

// The host of one run: refuses sends at random (never to the master's own chat, whose answers
// show each 回复's outcome), and may call the stop from inside its k-th call.
class RandomHost {
 public:
  RandomHost(uint32_t seed, double refusal, int stopAtCall, PluginState& state)
      : random_(seed), refusal_(refusal), stopAtCall_(stopAtCall), state_(state) {}

  std::string answer(const HostCall& call) {
    bool stopHere = false;
    bool refuse = false;
    {
      std::lock_guard lock(mutex_);
      stopHere = ++calls_ == stopAtCall_;
      if (call.operation != testing::kWriteLog) {
        refuse = call.target != kMaster && std::uniform_real_distribution<double>(0, 1)(random_) < refusal_;
        (refuse ? refused_ : delivered_) += 1;
        if (!refuse) ++deliveries_[call.text];
      }
    }
    if (stopHere) {
      // As Uninit from inside a host function: it returns, whatever thread this is.
      state_.stopWorkers();
      std::lock_guard lock(mutex_);
      stoppedInside_ = true;
    }
    return refuse ? std::string(testing::kRateLimitAnswer) : std::string("{\"code\":0}");
  }

  size_t delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  size_t refused() {
    std::lock_guard lock(mutex_);
    return refused_;
  }
  bool stoppedInside() {
    std::lock_guard lock(mutex_);
    return stoppedInside_;
  }
  // How often each text was delivered.
  std::map<std::string, int> deliveries() {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }

 private:
  std::mutex mutex_;
  std::mt19937 random_;
  const double refusal_;
  const int stopAtCall_;
  PluginState& state_;
  int calls_ = 0;
  size_t delivered_ = 0, refused_ = 0;
  std::map<std::string, int> deliveries_;
  bool stoppedInside_ = false;
};

// One run; its failures name the seed.
void runOnce(uint32_t seed, Figures& figures) {
  std::mt19937 random(seed);
  const auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<uint32_t>(below)); };
  const double refusals[] = {0.0, 0.2, 0.5, 0.9, 1.0};

  testing::MemoryFileSystem memory("bot");
  datafiles::PortableIniStore store(memory);
  testing::ManualClock clock;
  PluginState state;
  state.platform = os::Platform(memory, clock, os::systemRandom());
  state.iniStore = &store;
  state.timings.groupSessionLifetime = 1000h;  // the session outlives the run
  state.dataDirectory.set(kFolder);
  ASSERT_TRUE(memory.makeFolders(kFolder));
  testing::FakeHost& host = testing::FakeHost::instance();
  host.reset();
  ASSERT_TRUE(state.gateway.loadTable(host.tableText()));
  state.masterId.set(kMaster);
  const int steps = 10 + pick(40);
  const bool stopInsideACall = pick(2) == 0;
  RandomHost randomHost(seed, refusals[pick(5)], stopInsideACall ? 1 + pick(40) : 0, state);
  host.setResponder([&randomHost](const HostCall& call) { return randomHost.answer(call); });
  const int stopAtStep = stopInsideACall ? -1 : pick(steps + 1);
  handleGroupMessage(state, kSessionGroup, kMaster, "open", "监控");  // a group session

  // The sends the steps make, but for the answers that tell a 回复's outcome: one for each
  // 回复 of an entry at most, whose outcome came while the plugin had not begun to stop.
  size_t modelled = 1;  // 开始
  size_t outcomesAtMost = 0;
  std::map<std::string, int> mayDeliver;  // texts that name sends, and how many they name
  int forwards = 0;
  for (int step = 0; step < steps; ++step) {
    if (step == stopAtStep) state.stopWorkers();
    const std::string id = "m" + std::to_string(step);
    const std::string group = kGroups[1 + pick(2)];
    switch (pick(5)) {
      case 0:  // a forward into the session's group, registered under the next number
        handleGroupMessage(state, group, "USER0000000001", id, "F" + std::to_string(step));
        ++forwards;
        ++modelled;
        break;
      case 1: {  // an answer in a group: 查询 sends three lines, or one when there is no entry
        const int entry = 1 + pick(forwards + 1);
        handleGroupMessage(state, group, kMaster, id, "查询" + std::to_string(entry));
        modelled += entry <= forwards ? 3 : 1;
        break;
      }
      case 2: {  // 回复 an entry (or none): the reply, and the master's answer once it has ended
        const int entry = 1 + pick(forwards + 1);
        const std::string text = "H" + std::to_string(step);
        handlePrivateMessage(state, kMaster, id, "回复" + std::to_string(entry) + " " + text);
        ++modelled;
        if (entry <= forwards) {
          ++outcomesAtMost;
          mayDeliver[text] = 1;
        }
        break;
      }
      case 3: {  // repetitions
        const int count = 1 + pick(8);
        const std::string text = "R" + std::to_string(step);
        handleGroupMessage(state, group, "USER0000000002", id, "复读" + text + " " + std::to_string(count));
        modelled += static_cast<size_t>(count);
        mayDeliver[text] = count;
        break;
      }
      default:  // time passes: resends, and windows that end
        clock.advance(pick(4) == 0 ? 300s : std::chrono::milliseconds(100 * (1 + pick(20))));
    }
  }
  state.stopWorkers();  // the Uninit of the run, if none came yet; waits for every worker
  const size_t callsAtStop = host.calls().size();
  clock.advance(1h);
  EXPECT_EQ(host.calls().size(), callsAtStop) << "seed " << seed << ": a call after the stop";

  const size_t sends = state.outbox.taken();
  size_t counted = 0, givenUp = 0, stopped = 0;
  for (const HostCall& line : host.callsOf(testing::kWriteLog)) {
    ASSERT_TRUE(line.text.starts_with(kUndeliveredLead)) << "seed " << seed << ": " << line.text;
    const size_t count = sendsCountedIn(line.text);
    (line.text.starts_with(kStopLineLead) ? stopped : givenUp) += count;
    counted += count;
  }
  const size_t delivered = randomHost.delivered();
  EXPECT_EQ(sends, delivered + counted) << "seed " << seed << ": " << sends << " sends, " << delivered << " delivered, "
                                        << givenUp << " given up, " << stopped << " stopped";
  EXPECT_GE(sends, modelled) << "seed " << seed;
  EXPECT_LE(sends, modelled + outcomesAtMost) << "seed " << seed;
  // No send reached the host as a delivery more often than it was asked for.
  for (const auto& [text, count] : randomHost.deliveries()) {
    const auto named = mayDeliver.find(text);
    if (named != mayDeliver.end()) {
      EXPECT_LE(count, named->second) << "seed " << seed << ": " << text;
    }
    if (text.find("┃消息内容：F") != std::string::npos) {
      EXPECT_EQ(count, 1) << "seed " << seed << ": " << text;
    }
  }
  figures.runs += 1;
  figures.sends += sends;
  figures.delivered += delivered;
  figures.givenUp += givenUp;
  figures.stopped += stopped;
  figures.refusals += randomHost.refused();
  figures.stopsInsideCalls += randomHost.stoppedInside() ? 1 : 0;
  host.setResponder({});
}

// CORVALIN_PROPERTY_SEED=N runs the failing seed N alone.
TEST(DeliveryProperty, EverySendIsDeliveredOnceOrCountedInOneLine) {
  const char* only = std::getenv("CORVALIN_PROPERTY_SEED");
  const int first = only ? std::atoi(only) : 0;
  const int runs = only ? 1 : runsFromEnvironment();
  Figures figures;
  for (int run = first; run < first + runs; ++run) {
    runOnce(static_cast<uint32_t>(run), figures);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf(
      "figure property_runs %zu\nfigure property_sends %zu\nfigure property_delivered %zu\n"
      "figure property_given_up %zu\nfigure property_stopped %zu\nfigure property_refusals %zu\n"
      "figure property_stops_inside_host_calls %zu\n",
      figures.runs, figures.sends, figures.delivered, figures.givenUp, figures.stopped, figures.refusals,
      figures.stopsInsideCalls);
  EXPECT_EQ(figures.runs, static_cast<size_t>(runs));
}

}  // namespace
}  // namespace corvalin::monitor
