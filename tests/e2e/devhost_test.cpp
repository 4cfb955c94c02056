// The dev host's own parts that a wrong scenario result would hide: the texts of a step,
// the check of a whole scenario before it runs, the runner's echo and its patient data
// checks, the rate limit and the marking of resends, the command line, runs from their own
// data folders, and the host functions' binary interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "devhost/command_line.h"
#include "devhost/data_folder_view.h"
#include "devhost/dev_host.h"
#include "devhost/host_functions.h"
#include "devhost/host_operations.h"
#include "devhost/plugin_driver.h"
#include "devhost/process.h"
#include "devhost/rate_limit.h"
#include "devhost/resend_tracker.h"
#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/text_pattern.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {
namespace {

using namespace std::chrono_literals;

// Narrow literals here are code page 936 (the plugin's texts); u8"" literals are UTF-8 (a
// scenario's texts).

TextPattern parsed(const std::string& raw, const CapturedValues& values = {}) {
  TextPattern pattern;
  std::string error;
  EXPECT_TRUE(TextPattern::parse(raw, &pattern, &error)) << error;
  EXPECT_TRUE(pattern.bind(values, &pattern, &error)) << error;
  return pattern;
}

TEST(TextPattern, EscapesNamesAndBracesBecomeThePluginsBytes) {
  EXPECT_EQ(parsed(u8"请发送\\r\\n插件：{name}", {{"name", u8"Corvalin"}}).text(), "请发送\r\n插件：Corvalin");
  EXPECT_EQ(parsed(u8"\\\"\\\\\\{x\\}\\t").text(), "\"\\{x}\t");
  // JSON braces are no placeholders.
  EXPECT_EQ(parsed(u8"{\"id\":\"ev1\"}").text(), "{\"id\":\"ev1\"}");
  EXPECT_EQ(parsed(u8"{}{ a}{?}").text(), "{}{ a}{?}");
}

TEST(TextPattern, ParsingNamesWhatItUsesAndCaptures) {
  TextPattern pattern;
  std::string error;
  ASSERT_TRUE(TextPattern::parse(u8"{a}:{?b}-{c}{?d}", &pattern, &error)) << error;
  EXPECT_EQ(pattern.references(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(pattern.captures(), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(pattern.display(), "\"{a}:{?b}-{c}{?d}\"");
}

TEST(TextPattern, BindingNeedsEveryValueAndKeepsCapturesApart) {
  TextPattern pattern;
  std::string error;
  ASSERT_TRUE(TextPattern::parse(u8"{?a}{sep}{?b}", &pattern, &error));
  TextPattern bound;
  EXPECT_FALSE(pattern.bind({}, &bound, &error));
  EXPECT_NE(error.find("{sep}"), std::string::npos);
  EXPECT_FALSE(pattern.bind({{"sep", ""}}, &bound, &error));
  EXPECT_NE(error.find("two captures"), std::string::npos);
  ASSERT_TRUE(pattern.bind({{"sep", ":"}}, &bound, &error));
  CapturedValues values;
  Mismatch mismatch;
  EXPECT_TRUE(bound.match("x:y", &values, &mismatch));
  EXPECT_EQ(values, (CapturedValues{{"a", "x"}, {"b", "y"}}));
}

TEST(TextPattern, CapturesRunToTheFollowingText) {
  CapturedValues values;
  Mismatch mismatch;
  EXPECT_TRUE(parsed(u8"「Corvalin」验证码：{?code}").match("「Corvalin」验证码：0123456789", &values, &mismatch));
  EXPECT_EQ(values["code"], "0123456789");
  EXPECT_TRUE(parsed(u8"┃{?time}\\r\\n───").match("┃2025年2月20日15时\r\n───", &values, &mismatch));
  EXPECT_EQ(values["time"], u8"2025年2月20日15时");
  // The captured value is UTF-8 again, so a later step can use it.
  EXPECT_EQ(parsed(u8"#设置主人{code}", values).text(), "#设置主人0123456789");
}

TEST(TextPattern, AFailedMatchCapturesNothingAndSaysWhereTheBytesPart) {
  struct Case {
    std::string pattern;   // UTF-8
    std::string received;  // cp936
    size_t offset;
    std::string expectedFromThere;  // cp936
  };
  const Case cases[] = {
      {u8"设置主人成功", "设置主人失败", 8, "成功"},
      {u8"开始", "开始 ", 4, ""},
      {u8"开始", "开", 2, "始"},
      {u8"{?id}:1", "abc:2", 5, ":1"},
      {u8"a{?x}b", "a123", 4, "b"},
  };
  for (const Case& c : cases) {
    CapturedValues values;
    Mismatch mismatch;
    EXPECT_FALSE(parsed(c.pattern).match(c.received, &values, &mismatch)) << c.pattern;
    EXPECT_EQ(mismatch.offset, c.offset) << c.pattern;
    EXPECT_EQ(mismatch.expected, c.expectedFromThere) << c.pattern;
    EXPECT_TRUE(values.empty()) << c.pattern;
  }
  EXPECT_EQ(quoted("a\r\n\"b\""), "\"a\\r\\n\\\"b\\\"\"");
  EXPECT_EQ(hexBytes("开始", 3), "BF AA CA ...");
}

// One scenario line through a fresh checker.
std::optional<Step> checkedLine(const std::string& line, std::optional<ScenarioError>* error) {
  StepChecker checker(false);
  return checker.check(line, 3, error);
}

TEST(ScenarioSyntax, TheLastArgumentMayRunToTheEndOfTheLine) {
  std::optional<ScenarioError> error;
  auto step = checkedLine(u8"friend 10001 m4 回复1  你好 \"世界 ", &error);
  ASSERT_TRUE(step) << error->message;
  EXPECT_EQ(step->line, 3);
  EXPECT_EQ(step->def->keyword, "friend");
  ASSERT_EQ(step->args.size(), 3u);
  EXPECT_EQ(step->args[2].raw, u8"回复1  你好 \"世界 ");

  // An expectation's last argument too, once its operation tells how many there are.
  step = checkedLine(u8"expect 发送单聊消息 10001 \"a b\" \"\" m1 and more", &error);
  ASSERT_TRUE(step) << error->message;
  ASSERT_EQ(step->args.size(), 5u);
  EXPECT_EQ(step->args[2].raw, "a b");
  EXPECT_EQ(step->args[4].raw, "m1 and more");

  step = checkedLine(u8"group g s m \"  padded  \"", &error);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->args[3].raw, "  padded  ");

  step = checkedLine(u8"host rate-limit-target 20001", &error);
  ASSERT_TRUE(step) << error->message;
  EXPECT_EQ(step->def->keyword, "host rate-limit-target");
  EXPECT_EQ(step->args[0].raw, "20001");
}

// Spaces at the end of the line belong to a bare last text, one word or several; after a
// last argument that is no text (a duration, a count) they are nothing.
TEST(ScenarioSyntax, TrailingSpacesBelongToALastTextOnly) {
  struct Case {
    const char* line;
    size_t argument;
    const char* raw;
  };
  const Case cases[] = {
      {u8"friend 10001 m0 监控 ", 2, u8"监控 "},
      {u8"friend 10001 m0 回复1 你好  ", 2, u8"回复1 你好  "},
      {u8"friend 10001 m0 \"监控\" ", 2, u8"监控"},
      {u8"expect 发送单聊消息 10001 结束 \"\" m1 ", 4, "m1 "},
      {u8"say 说明	", 0, u8"说明	"},
      {u8"wait 2s  ", 0, "2s"},
      {u8"returned 0 ", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StepChecker checker(false);
    std::optional<ScenarioError> error;
    ASSERT_TRUE(checker.check(u8"friend 1 m hi", 1, &error));  // an input before returned
    const auto step = checker.check(c.line, 2, &error);
    ASSERT_TRUE(step) << error->message;
    ASSERT_GT(step->args.size(), c.argument);
    EXPECT_EQ(step->args[c.argument].raw, c.raw);
  }
}

TEST(ScenarioSyntax, CommentsAndBlankLinesAreNoSteps) {
  std::optional<ScenarioError> error;
  EXPECT_FALSE(checkedLine("   # a comment", &error));
  EXPECT_FALSE(checkedLine(" \t\r", &error));
  EXPECT_FALSE(error);
  Scenario scenario;
  std::vector<ScenarioError> errors;
  ASSERT_TRUE(parseScenario("x", "start\r\n# c\r\nwait 2s\r\n", &scenario, &errors));
  ASSERT_EQ(scenario.steps.size(), 2u);
  EXPECT_EQ(scenario.steps[1].line, 3);
  EXPECT_EQ(scenario.steps[1].args[0].duration, 2000ms);
}

// Every way a line can be wrong is found when the file is checked, before anything runs,
// with the line and what is wrong.
TEST(ScenarioCheck, EachWrongLineIsReportedWithWhatIsWrong) {
  struct Case {
    const char* scenario;  // the wrong line is the last one
    const char* says;
  };
  const Case cases[] = {
      {"frend a b c", "unknown step \"frend\""},
      {"\"friend\" a b c", "starts with its keyword"},
      {"friend a b", "wrong number of arguments; usage: friend SENDER MESSAGE-ID TEXT"},
      {"start now", "wrong number of arguments"},
      {"enable now", "wrong number of arguments"},
      {"expect", "wrong number of arguments"},
      {u8"expect 发送消息 a", u8"no host operation named 发送消息"},
      {u8"expect 发送单聊消息 a b \"\"", u8"发送单聊消息 takes 4 arguments, this step gives 3"},
      {u8"refused 是否登录 x", u8"是否登录 takes 0 arguments, this step gives 1"},
      {u8"say \"a\\qb\"", "unknown escape \\q"},
      {u8"say a\\", "a backslash ends the text"},
      {u8"friend a \"b c", "a quoted text is not closed"},
      {u8"say \"a\"b", "a quoted text must be followed by a space"},
      {u8"friend {who} m1 hi", "no value named {who}"},
      {u8"let a 1\nfriend {a} m1 {b}", "no value named {b}"},
      {u8"friend a m1 {?x}", "{?x} captures only in an expected text"},
      {u8"let v {?x}", "{?x} captures only in an expected text"},
      {u8"expect 发送单聊消息 {?t} {t} \"\" m1", "no value named {t}"},
      {u8"expect 输出日志 {?a}{?b}", "two captures must be separated by text"},
      {u8"wait 2", "\"2\" is no duration"},
      {u8"quiet soon", "\"soon\" is no duration"},
      {u8"host rate-limit -1", "\"-1\" is no count"},
      {u8"host rate-limit-for 2", "\"2\" is no duration"},
      {u8"friend a m1 hi\nreturned one", "\"one\" is no whole number"},
      {u8"host speed 2", "host has no setting \"speed\" (rate-limit, rate-limit-for, rate-limit-target"},
      {u8"host", "host needs a setting"},
      {u8"host without 发消息", u8"no host operation named 发消息"},
      {u8"plugin colour red", "plugin shows name, description, version, init, not colour"},
      {u8"let a.b x", "\"a.b\" is no name"},
      {u8"returned 0", "no message or event before it"},
      {u8"setting", "setting only works in the repl"},
  };
  for (const Case& c : cases) {
    const std::string text = c.scenario;
    const int lastLine = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    Scenario scenario;
    std::vector<ScenarioError> errors;
    EXPECT_FALSE(parseScenario("x", "start\n" + text + "\n", &scenario, &errors)) << text;
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_EQ(errors[0].line, lastLine + 1) << text;
    EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << text << "\n  says: " << errors[0].message;
  }
}

TEST(ScenarioCheck, AllWrongLinesOfAFileAreReportedAndRightOnesPass) {
  Scenario scenario;
  std::vector<ScenarioError> errors;
  const char* text =
      u8"friend 1 m1 #设置主人\n"
      u8"expect 输出日志 \"「Corvalin」验证码：{?code}\"\n"
      u8"frend 1 m2 x\n"
      u8"friend 1 m2 #设置主人{code}\n"
      u8"returned 0\n"
      u8"wait forever\n";
  EXPECT_FALSE(parseScenario("x", text, &scenario, &errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].line, 3);
  EXPECT_EQ(errors[1].line, 6);

  // The captured code and the input before `returned` make the rest right.
  EXPECT_TRUE(
      parseScenario("x", "friend 1 m1 a\nreturned 0\nlet n 1\nfile {n}.ini s k {?v}\nsay {v}\n", &scenario, &errors));
}

TEST(ScenarioCheck, TheReplAllowsWhatWaitsForAPersonAndNoHostCallChecks) {
  StepChecker repl(true);
  std::optional<ScenarioError> error;
  EXPECT_TRUE(repl.check("setting", 1, &error));
  EXPECT_FALSE(repl.check(u8"expect 回应互动事件 ev1 0", 2, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("scenario files"), std::string::npos);
  EXPECT_FALSE(repl.check("quiet 1s", 3, &error));
  // Names persist from line to line.
  EXPECT_TRUE(repl.check("let who 10001", 4, &error));
  EXPECT_TRUE(repl.check("friend {who} - hi", 5, &error));
}

TEST(ScenarioSyntax, Durations) {
  using std::chrono::milliseconds;
  const std::pair<const char*, long long> good[] = {{"500ms", 500}, {"2s", 2000}, {"1.5s", 1500}, {"3min", 180000}};
  for (const auto& [text, ms] : good) {
    milliseconds d{};
    EXPECT_TRUE(parseDuration(text, &d)) << text;
    EXPECT_EQ(d.count(), ms) << text;
  }
  for (const char* text : {"", "2", "s", "-1s", "2 s", "2h"}) {
    milliseconds d{};
    EXPECT_FALSE(parseDuration(text, &d)) << text;
  }
}

// A runner without a plugin (the steps here need none) whose transcript is kept, on a data
// folder of its own.
class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() : data_("devhost_test") {
    data_.wipe();
    options_.timeout = 2s;
  }
  ~RunnerTest() override { data_.wipe(); }

  bool run(const std::string& lines) {
    Scenario scenario;
    std::vector<ScenarioError> errors;
    EXPECT_TRUE(parseScenario("t", lines, &scenario, &errors)) << (errors.empty() ? "" : errors[0].message);
    ScenarioRunner runner(plugin_, host_, transcript_, data_, options_);
    for (const Step& step : scenario.steps) {
      if (!runner.runStep("t", step)) return false;
    }
    return true;
  }

  std::string output_;
  Transcript transcript_{false, [this](std::string_view text) { output_ += text; }};
  DevHost host_{transcript_};
  PluginDriver plugin_{"no-plugin-here", host_, transcript_};
  DataFolderView data_;
  RunnerOptions options_;
};

TEST_F(RunnerTest, AStepIsEchoedWithTheValuesItExpanded) {
  ASSERT_TRUE(run(u8"let id 8F3A\nlet pair \"{id} {id}\"\nfile {id}.ini s k \"\"\nabsent {id}.ini\n"));
  EXPECT_NE(output_.find(u8".. let pair \"8F3A 8F3A\"\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find(u8".. file 8F3A.ini s k \"\"\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find(u8".. absent 8F3A.ini\n"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("{id}"), std::string::npos) << output_;
}

// The plugin's workers write while the scenario goes on: a data check waits for them.
TEST_F(RunnerTest, DataChecksWaitForAWriteThatComesLate) {
  auto later = std::async(std::launch::async, [this] {
    std::this_thread::sleep_for(200ms);
    data_.write("a.ini", "s", "k", "done");
  });
  EXPECT_TRUE(run("exists a.ini\nfile a.ini s k done\n")) << output_;
  later.get();

  auto removal = std::async(std::launch::async, [this] {
    std::this_thread::sleep_for(200ms);
    std::filesystem::remove(pathFromUtf8(os::utf8FromCp936(data_.directory()) + "a.ini"));
  });
  EXPECT_TRUE(run("absent a.ini\n")) << output_;
  removal.get();
}

TEST_F(RunnerTest, ADataCheckThatTimesOutShowsExpectedAndFoundBytes) {
  options_.timeout = 100ms;
  data_.write("a.ini", "s", "k", "old");
  EXPECT_FALSE(run("file a.ini s k new\n"));
  EXPECT_NE(output_.find(u8"t:1: file: a.ini [s] k（等了 100 ms） 不符"), std::string::npos) << output_;
  EXPECT_NE(output_.find(u8"预期: \"new\"\n     收到: \"old\"\n     从第 0 字节起: 预期 6E 65 77，收到 6F 6C 64"),
            std::string::npos)
      << output_;

  output_.clear();
  EXPECT_FALSE(run("absent a.ini\n"));
  EXPECT_NE(output_.find(u8"t:1: absent: a.ini 过了 100 ms 仍然存在"), std::string::npos) << output_;
  EXPECT_NE(output_.find(u8"预期: 没有这个文件"), std::string::npos) << output_;
  EXPECT_NE(output_.find(u8"收到: 12 字节 \"[s]\\r\\nk=old\\r\\n\""), std::string::npos) << output_;

  output_.clear();
  EXPECT_FALSE(run("exists b.ini\n"));
  EXPECT_NE(output_.find(u8"t:1: exists: b.ini 在 100 ms 内没有出现"), std::string::npos) << output_;
}

class ManualClock {
 public:
  std::chrono::steady_clock::time_point now() const { return now_; }
  void advance(std::chrono::milliseconds by) { now_ += by; }

 private:
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

TEST(RateLimiter, RefusesTheFirstSendsForAPeriodAndToTargets) {
  ManualClock clock;
  RateLimiter limiter([&] { return clock.now(); });
  limiter.reset({2, 0ms, {}});
  EXPECT_TRUE(limiter.refuses("a"));
  EXPECT_TRUE(limiter.refuses("b"));
  EXPECT_FALSE(limiter.refuses("a"));

  limiter.reset({0, 1000ms, {}});
  clock.advance(999ms);
  EXPECT_TRUE(limiter.refuses("a"));
  clock.advance(1ms);
  EXPECT_FALSE(limiter.refuses("a"));

  limiter.reset({0, 0ms, {"g"}});
  EXPECT_TRUE(limiter.refuses("g"));
  EXPECT_FALSE(limiter.refuses("h"));
  EXPECT_TRUE(limiter.refuses("g"));

  // A send to a refused target still counts as one of the first K.
  limiter.reset({1, 0ms, {"g"}});
  EXPECT_TRUE(limiter.refuses("g"));
  EXPECT_FALSE(limiter.refuses("h"));
}

TEST(RateLimiter, ChangesTakeEffectFromNow) {
  ManualClock clock;
  RateLimiter limiter([&] { return clock.now(); });
  limiter.reset({0, 500ms, {}});
  clock.advance(600ms);
  limiter.refuseFor(500ms);
  clock.advance(400ms);
  EXPECT_TRUE(limiter.refuses("a"));
  limiter.refuseNext(1);
  limiter.refuseTarget("t");
  limiter.lift();
  EXPECT_FALSE(limiter.refuses("t"));
}

// A thread that stays alive for the test, so that its id is not reused.
class OtherThread {
 public:
  OtherThread() : thread_([this] { done_.get_future().wait(); }) {}
  ~OtherThread() {
    done_.set_value();
    thread_.join();
  }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  std::promise<void> done_;
  std::thread thread_;
};

TEST(ResendTracker, TellsResendsFromFirstSends) {
  OtherThread second, third;
  const std::thread::id t1 = std::this_thread::get_id(), t2 = second.id(), t3 = third.id();
  struct Send {
    const char* message;
    std::thread::id thread;
    bool refused;
    bool resend;            // what the tracker must say
    bool returned = false;  // the export call on `thread` returns afterwards
  };
  struct Case {
    const char* what;
    std::vector<Send> sends;
  };
  const Case cases[] = {
      {"the refused thread sends again", {{"a", t1, true, false}, {"a", t1, false, true}, {"a", t1, false, false}}},
      {"refused again, still one resend", {{"a", t1, true, false}, {"a", t1, true, true}, {"a", t1, false, true}}},
      {"two identical repetitions side by side",
       {{"a", t1, true, false}, {"a", t2, true, false}, {"a", t2, false, true}, {"a", t1, false, true}}},
      {"another thread's identical send while the refused one may still resend",
       {{"a", t1, true, false}, {"a", t2, false, false}}},
      {"a queue resends after the handler's export call returned",
       {{"a", t1, true, false, true}, {"a", t2, true, true}, {"a", t2, false, true}}},
      {"a refused resend is the resending thread's to send again",
       {{"a", t1, true, false, true}, {"a", t2, true, true}, {"a", t3, false, false}}},
      {"the refused thread moved on to another message",
       {{"a", t1, true, false}, {"b", t1, false, false}, {"a", t2, false, true}}},
      {"a delivered send is no refusal", {{"a", t1, false, false}, {"a", t1, false, false}}},
  };
  for (const Case& c : cases) {
    ResendTracker tracker;
    for (size_t i = 0; i < c.sends.size(); ++i) {
      const Send& s = c.sends[i];
      EXPECT_EQ(tracker.noteSend(s.message, s.thread, s.refused), s.resend) << c.what << ", send " << i + 1;
      if (s.returned) tracker.exportReturned(s.thread);
    }
  }
}

// The dev host answers a refused send with the platform's rate-limit text and marks it and
// its resend in what it records and shows.
TEST(DevHost, ARefusedSendAndItsResendAreRecordedAndShown) {
  std::string output;
  Transcript transcript(false, [&](std::string_view text) { output += text; });
  DevHost host(transcript);
  HostCallQueue queue;
  host.recordInto(&queue);
  HostBehaviour behaviour;
  behaviour.rateLimit.targets = {"20001"};
  host.setBehaviour(behaviour);

  const char* args[] = {"20001", "好", "", "g1"};
  const Word words[] = {reinterpret_cast<Word>(args[0]), reinterpret_cast<Word>(args[1]),
                        reinterpret_cast<Word>(args[2]), reinterpret_cast<Word>(args[3])};
  EXPECT_STREQ(reinterpret_cast<const char*>(host.onHostCall(kSendGroupMessage, words)), kRateLimitResponse);
  EXPECT_EQ(std::string(kRateLimitResponse), "{\"message\":\"接口调用超过频率限制\"}");
  host.rateLimit().lift();
  const std::string delivered = reinterpret_cast<const char*>(host.onHostCall(kSendGroupMessage, words));
  EXPECT_NE(delivered.find("\"message\":\"ok\""), std::string::npos);

  const auto first = queue.next(0ms), second = queue.next(0ms);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->refused);
  EXPECT_FALSE(first->resend);
  EXPECT_FALSE(second->refused);
  EXPECT_TRUE(second->resend);
  EXPECT_NE(output.find(u8"<< 发送群消息 → 20001 (回复 g1) (限流拒绝): 好\n"), std::string::npos) << output;
  EXPECT_NE(output.find(u8"<< 发送群消息 → 20001 (回复 g1) (重发): 好\n"), std::string::npos) << output;
  host.recordInto(nullptr);
}

HostCall groupSendCall(const char* target, const char* text, bool refused, bool resend) {
  HostCall call;
  call.operation = kSendGroupMessage;
  call.args = {{target}, {text}, {""}, {"g1"}};
  call.refused = refused;
  call.resend = resend;
  return call;
}

// A send refused again and again shows as its first refusal, one line that counts its resends
// refused again (per send and thread, in the order they began) and its delivery; whatever
// else is written first writes the count.
TEST(Transcript, ResendsRefusedAgainMakeOneLineWithTheirCount) {
  std::string output;
  {
    Transcript transcript(false, [&](std::string_view text) { output += text; });
    transcript.hostCall(groupSendCall("20001", "好", true, false));
    for (int i = 0; i < 3; ++i) transcript.hostCall(groupSendCall("20001", "好", true, true));
    std::thread([&] { transcript.hostCall(groupSendCall("20001", "好", true, true)); }).join();
    transcript.hostCall(groupSendCall("20002", "坏", true, true));
    transcript.hostCall(groupSendCall("20001", "好", true, true));
    transcript.hostCall(groupSendCall("20001", "好", false, true));
    transcript.hostCall(groupSendCall("20002", "坏", true, true));
    transcript.hostCall(groupSendCall("20002", "坏", true, true));
  }
  EXPECT_EQ(output,
            u8"<< 发送群消息 → 20001 (回复 g1) (限流拒绝): 好\n"
            u8"<< 发送群消息 → 20001 (回复 g1) (重发，限流拒绝，共4次): 好\n"
            u8"<< 发送群消息 → 20001 (回复 g1) (重发，限流拒绝): 好\n"
            u8"<< 发送群消息 → 20002 (回复 g1) (重发，限流拒绝): 坏\n"
            u8"<< 发送群消息 → 20001 (回复 g1) (重发): 好\n"
            u8"<< 发送群消息 → 20002 (回复 g1) (重发，限流拒绝，共2次): 坏\n");
}

// The plugin reads an event whose group is its operator as one from a one-to-one chat.
TEST(Transcript, AnEventLineNamesItsChatAsThePluginReadsIt) {
  std::string output;
  Transcript transcript(false, [&](std::string_view text) { output += text; });
  transcript.event("FRIEND_ADD", "10001", "10001", "ev1", "", "{}");
  transcript.event("GROUP_ADD_ROBOT", "20001", "10001", "ev2", "", "{}");
  transcript.event("INTERACTION_CREATE", "10001", "10001", "ev3", "测试", "{}");
  EXPECT_EQ(output,
            u8">> 事件 FRIEND_ADD · 单聊 · 操作者 10001 [ev1]: {}\n"
            u8">> 事件 GROUP_ADD_ROBOT · 群 20001 · 操作者 10001 [ev2]: {}\n"
            u8">> 事件 INTERACTION_CREATE · 单聊 · 操作者 10001 [ev3] · 按钮 测试: {}\n");
}

TEST(CommandLine, OptionsGiveTheHostsBehaviour) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parseCommandLine(
      {"--rate-limit", "2", "--rate-limit-for", "1.5s", "--rate-limit-target", "20001", "--rate-limit-target", u8"群",
       "--without", u8"输出日志", "--data", "d", "--no-color", "run", "a.scenario", "b.scenario"},
      &line, &error))
      << error;
  const RateLimitRules& rules = line.options.behaviour.rateLimit;
  EXPECT_EQ(rules.firstSends, 2);
  EXPECT_EQ(rules.period, 1500ms);
  EXPECT_EQ(rules.targets, (std::set<std::string>{"20001", "群"}));
  EXPECT_EQ(line.options.behaviour.unavailable, (std::set<size_t>{kWriteLog}));
  EXPECT_EQ(line.dataFolder, "d");
  EXPECT_EQ(line.colours, false);
  EXPECT_EQ(line.mode, "run");
  EXPECT_EQ(line.files, (std::vector<std::string>{"a.scenario", "b.scenario"}));

  EXPECT_FALSE(parseCommandLine({"--rate-limit", "x", "--help"}, &line, &error));
  ASSERT_TRUE(parseCommandLine({"--help", "--frob"}, &line, &error));
  EXPECT_TRUE(line.help);
}

TEST(CommandLine, AWrongOneIsSaidInOneLine) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "no mode given"},
      {{"--frob", "demo"}, "unknown option --frob"},
      {{"--rate-limit"}, "--rate-limit needs a value"},
      {{"--rate-limit", "-1", "demo"}, "--rate-limit: \"-1\" is no count"},
      {{"--rate-limit-for", "2", "demo"}, "--rate-limit-for: \"2\" is no duration"},
      {{"--without", u8"发消息", "demo"}, u8"--without: no host operation named 发消息"},
      {{"dance"}, "unknown mode dance"},
      {{"run"}, "run needs scenario files"},
      {{"demo", "x.scenario"}, "demo takes no files"},
  };
  for (const auto& [args, says] : cases) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(parseCommandLine(args, &line, &error)) << says;
    EXPECT_NE(error.find(says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// Two runs at once, each with its own --data folder and the same binaries: each sees only
// its own data files, and the plugin's own file (the code it wrote) lands in each folder.
TEST(DataFolder, TwoRunsAtOnceEachKeepToTheirOwnFolder) {
  const std::filesystem::path bin = programPath().parent_path();
  const std::filesystem::path host = bin / ("corvalin-devhost" + programPath().extension().string());
  const std::filesystem::path root = bin / "devhost_test-data";
  // Under Wine a link to a program that another test is running cannot be removed; a run
  // reuses such a link, and empties its data folder itself.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  const std::pair<std::string, std::string> runs[] = {{"a", "b"}, {"b", "a"}};  // its own name, the other's
  for (const auto& [me, other] : runs) {
    std::filesystem::create_directories(root / me);
    std::ofstream(root / (me + ".scenario"), std::ios::binary)
        << u8"friend 10001 m1 #设置主人\n"
           u8"expect 输出日志 \"「Corvalin」验证码：{?code}\"\n"
           u8"expect 发送单聊消息 10001 \"请发送控制台验证码\\r\\n插件：Corvalin\\r\\n格式：#设置主人 + 验证码\" \"\" "
           u8"m1\n"
        << "write " << me << ".ini run id " << me << "\nwait 1s\nfile " << me << ".ini run id " << me << "\nabsent "
        << other << ".ini\n"
        << u8"file 主人.ini 验证码 验证码 {code}\n";
  }
  auto runIn = [&](const std::string& me) {
    std::string error;
    const int code = runProgram(
        host,
        {"--no-color", "--data", utf8FromPath(root / me / "host"), "run", utf8FromPath(root / (me + ".scenario"))},
        &error);
    EXPECT_EQ(error, "");
    return code;
  };
  auto a = std::async(std::launch::async, runIn, "a");
  auto b = std::async(std::launch::async, runIn, "b");
  EXPECT_EQ(a.get(), 0);
  EXPECT_EQ(b.get(), 0);
  for (const auto& [me, other] : runs) {
    const std::filesystem::path data = root / me / "host" / pathFromUtf8(u8"插件数据/Corvalin");
    EXPECT_TRUE(std::filesystem::exists(data / pathFromUtf8(u8"主人.ini"))) << me;
    EXPECT_TRUE(std::filesystem::exists(data / (me + ".ini"))) << me;
    EXPECT_FALSE(std::filesystem::exists(data / (other + ".ini"))) << me;
    // The program appears in the folder without being copied.
    EXPECT_TRUE(std::filesystem::equivalent(root / me / "host" / host.filename(), host)) << me;
  }
  std::filesystem::remove_all(root, ignored);
}

class RecordingHandler : public HostHandler {
 public:
  Word onHostCall(size_t operation, const Word* args) override {
    this->operation = operation;
    this->args.assign(args, args + kOperations[operation].arity);
    return 77;
  }
  size_t operation = kOperationCount;
  std::vector<Word> args;
};

// Each entry point takes exactly its operation's words: on Win32 a stdcall callee that
// removed the wrong number of words would wreck the caller's stack.
TEST(HostFunctions, EachEntryPointTakesItsOperationsWords) {
  RecordingHandler handler;
  installHostHandler(&handler);

  using Four = Word(DEVHOST_CALL*)(Word, Word, Word, Word);
  const char* texts[] = {"g", "content", "", "ref"};
  const Word result = reinterpret_cast<Four>(hostFunctionAddress(kSendGroupMessage))(
      reinterpret_cast<Word>(texts[0]), reinterpret_cast<Word>(texts[1]), reinterpret_cast<Word>(texts[2]),
      reinterpret_cast<Word>(texts[3]));
  EXPECT_EQ(result, 77u);
  EXPECT_EQ(handler.operation, kSendGroupMessage);
  ASSERT_EQ(handler.args.size(), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(handler.args[3]), "ref");

  using None = Word(DEVHOST_CALL*)();
  EXPECT_EQ(reinterpret_cast<None>(hostFunctionAddress(1))(), 77u);
  EXPECT_EQ(handler.operation, 1u);

  using Two = Word(DEVHOST_CALL*)(Word, Word);
  reinterpret_cast<Two>(hostFunctionAddress(kAnswerInteraction))(reinterpret_cast<Word>("ev"), 0xFFFFFFFFu);
  EXPECT_EQ(handler.operation, kAnswerInteraction);
  EXPECT_EQ(handler.args[1] & 0xFFFFFFFFu, 0xFFFFFFFFu);

  installHostHandler(nullptr);
  EXPECT_EQ(reinterpret_cast<None>(hostFunctionAddress(1))(), 0u);
}

TEST(HostFunctions, TheTableNamesEveryAvailableOperationWithItsAddress) {
  const std::string table = hostFunctionTable({kWriteLog});
  EXPECT_EQ(table.front(), '{');
  EXPECT_EQ(table.back(), '}');
  EXPECT_EQ(table.find("\"输出日志\""), std::string::npos);
  for (size_t i = 1; i < kOperationCount; ++i) {
    std::string member = "\"";
    member.append(kOperations[i].name).append("\":");
    member.append(std::to_string(static_cast<uint64_t>(hostFunctionAddress(i))));
    member.append(i + 1 < kOperationCount ? "," : "}");
    EXPECT_NE(table.find(member), std::string::npos) << i;
    EXPECT_NE(hostFunctionAddress(i), 0u);
  }
}

}  // namespace
}  // namespace corvalin::devhost
