// The dev host's own parts that a wrong scenario result would hide: the texts of a step,
// the step syntax, and the host functions' binary interface.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "devhost/host_functions.h"
#include "devhost/host_operations.h"
#include "devhost/scenario.h"
#include "devhost/scenario_runner.h"
#include "devhost/text_pattern.h"

namespace corvalin::devhost {
namespace {

// Narrow literals here are code page 936 (the plugin's texts); u8"" literals are UTF-8 (a
// scenario's texts).

TextPattern compiled(const std::string& raw, const CapturedValues& values = {}) {
  TextPattern pattern;
  std::string error;
  EXPECT_TRUE(TextPattern::compile(raw, values, &pattern, &error)) << error;
  return pattern;
}

std::string compileError(const std::string& raw) {
  TextPattern pattern;
  std::string error;
  EXPECT_FALSE(TextPattern::compile(raw, {}, &pattern, &error)) << raw;
  return error;
}

TEST(TextPattern, EscapesNamesAndBracesBecomeThePluginsBytes) {
  EXPECT_EQ(compiled(u8"请发送\\r\\n插件：{name}", {{"name", u8"Corvalin"}}).text(), "请发送\r\n插件：Corvalin");
  EXPECT_EQ(compiled(u8"\\\"\\\\\\{x\\}\\t").text(), "\"\\{x}\t");
  // JSON braces are no placeholders.
  EXPECT_EQ(compiled(u8"{\"id\":\"ev1\"}").text(), "{\"id\":\"ev1\"}");
  EXPECT_EQ(compiled(u8"{}{ a}{?}").text(), "{}{ a}{?}");
}

TEST(TextPattern, RejectsWhatCannotBeMeant) {
  EXPECT_NE(compileError(u8"{unknown}").find("unknown"), std::string::npos);
  EXPECT_NE(compileError(u8"a\\q").find("escape"), std::string::npos);
  EXPECT_NE(compileError(u8"a\\").find("backslash"), std::string::npos);
  EXPECT_NE(compileError(u8"{?a}{?b}").find("two captures"), std::string::npos);
}

TEST(TextPattern, CapturesRunToTheFollowingText) {
  CapturedValues values;
  Mismatch mismatch;
  EXPECT_TRUE(compiled(u8"「Corvalin」验证码：{?code}").match("「Corvalin」验证码：0123456789", &values, &mismatch));
  EXPECT_EQ(values["code"], "0123456789");
  EXPECT_TRUE(compiled(u8"┃{?time}\\r\\n───").match("┃2025年2月20日15时\r\n───", &values, &mismatch));
  EXPECT_EQ(values["time"], u8"2025年2月20日15时");
  // The captured value is UTF-8 again, so a later step can use it.
  EXPECT_EQ(compiled(u8"#设置主人{code}", values).text(), "#设置主人0123456789");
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
    EXPECT_FALSE(compiled(c.pattern).match(c.received, &values, &mismatch)) << c.pattern;
    EXPECT_EQ(mismatch.offset, c.offset) << c.pattern;
    EXPECT_EQ(mismatch.expected, c.expectedFromThere) << c.pattern;
    EXPECT_TRUE(values.empty()) << c.pattern;
  }
  EXPECT_EQ(quoted("a\r\n\"b\""), "\"a\\r\\n\\\"b\\\"\"");
  EXPECT_EQ(hexBytes("开始", 3), "BF AA CA ...");
}

TEST(ScenarioSyntax, TheLastArgumentMayRunToTheEndOfTheLine) {
  ParseError error;
  auto step = parseStep(u8"friend 10001 m4 回复1  你好 \"世界 ", 3, &error);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->line, 3);
  EXPECT_EQ(step->keyword, "friend");
  ASSERT_EQ(step->args.size(), 3u);
  EXPECT_EQ(step->args[2], u8"回复1  你好 \"世界 ");

  step = parseStep(u8"expect 发送单聊消息 10001 \"a b\" \"\" m1", 1, &error);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->args, (std::vector<std::string>{u8"发送单聊消息", "10001", "a b", "", "m1"}));

  step = parseStep(u8"group g s m \"  padded  \"", 1, &error);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->args[3], "  padded  ");
}

TEST(ScenarioSyntax, CommentsBlankLinesAndErrors) {
  ParseError error;
  error.line = 0;
  EXPECT_FALSE(parseStep("   # a comment", 1, &error));
  EXPECT_FALSE(parseStep(" \t\r", 2, &error));
  EXPECT_EQ(error.line, 0);

  const char* bad[] = {"frend a b c", "friend a b", "wait", "expect", "friend a \"b c", "say \"a\"b"};
  for (const char* line : bad) {
    error.line = 0;
    EXPECT_FALSE(parseStep(line, 7, &error)) << line;
    EXPECT_EQ(error.line, 7) << line;
  }

  Scenario scenario;
  EXPECT_FALSE(parseScenario("x", "start\n\nfriend a b c\nwait 2\n", &scenario, &error));
  EXPECT_EQ(error.line, 4);
  EXPECT_TRUE(parseScenario("x", "start\r\n# c\r\nwait 2s\r\n", &scenario, &error));
  ASSERT_EQ(scenario.steps.size(), 2u);
  EXPECT_EQ(scenario.steps[1].line, 3);
  EXPECT_EQ(scenario.steps[1].args[0], "2s");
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
