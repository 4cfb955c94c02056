#include "gateway/host_gateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_table.h"
#include "gateway/recording_host.h"

namespace corvalin::gateway {
namespace {

using testing::callLog;
using testing::decimal;
using testing::RecordedCall;
using testing::recordedResult;
using testing::recorderAddress;
using testing::tableText;
constexpr ArgumentKind T = ArgumentKind::kText;
constexpr ArgumentKind I = ArgumentKind::kInteger;
constexpr ArgumentKind B = ArgumentKind::kBoolean;
constexpr ResultKind kText = ResultKind::kText;

// One operation: the table entry a host would make for it (a recorder with the host's
// argument list), how the plugin calls it, and what the host must see and the caller get.
struct OperationCase {
  // Serves both as the member name in the table and as the trace label when a check fails.
  const char* name;
  HostWord address;
  // Returning text lets booleans, integers and texts share one comparison, for example "false" or
  // "-1".
  std::function<std::string(const HostGateway&)> call;  // the result, rendered
  // The full list the host sees, including arguments the caller left out: sendGroupVoice("v") must
  // arrive as "v", "", "".
  std::vector<std::string> hostArguments;
  std::string result;
  // What the same call gives when no address is known: "" for texts, "false" for booleans, "0" for
  // integers.
  std::string unavailableResult;
};

std::string rendered(bool value) { return value ? "true" : "false"; }

const std::vector<OperationCase>& operationCases() {
  using G = const HostGateway&;
  // The order is a rule: the entry at index i must use recorder number i + 1, because the test
  // that runs through the list derives the expected function number from the position. A new entry
  // therefore goes at the end with the next number, or the later ones must be renumbered.
  static const std::vector<OperationCase> cases = {
      {"输出日志",
       recorderAddress<1, kText, T>(),
       [](G g) { return g.writeLog("「Corvalin」验证码：0123456789"); },
       {"「Corvalin」验证码：0123456789"},
       recordedResult(1),
       ""},
      {"是否登录",
       recorderAddress<2, ResultKind::kBoolean>(),
       [](G g) { return rendered(g.isLoggedIn()); },
       {},
       "true",
       "false"},
      {"取机器人id", recorderAddress<3, kText>(), [](G g) { return g.getBotId(); }, {}, recordedResult(3), ""},
      {"取机器人名", recorderAddress<4, kText>(), [](G g) { return g.getBotName(); }, {}, recordedResult(4), ""},
      {"取机器人appid", recorderAddress<5, kText>(), [](G g) { return g.getBotAppId(); }, {}, recordedResult(5), ""},
      {"发送群消息",
       recorderAddress<6, kText, T, T, T, T>(),
       [](G g) { return g.sendGroupMessage("群123", "你好", {}, "消息9"); },
       {"群123", "你好", "", "消息9"},
       recordedResult(6),
       ""},
      {"发送群缩略图ark",
       recorderAddress<7, kText, T, T, T, T, T, T, T, T>(),
       [](G g) { return g.sendGroupThumbnailArk("1", "2", "3", "4", "5", "6", "7", "8"); },
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       recordedResult(7),
       ""},
      {"发送群语音",
       recorderAddress<8, kText, T, T, T>(),
       [](G g) { return g.sendGroupVoice("v"); },
       {"v", "", ""},
       recordedResult(8),
       ""},
      {"发送群视频",
       recorderAddress<9, kText, T, T, T>(),
       [](G g) { return g.sendGroupVideo("v", "w"); },
       {"v", "w", ""},
       recordedResult(9),
       ""},
      {"发送群富媒体",
       recorderAddress<10, kText, T, T, T>(),
       [](G g) { return g.sendGroupRichMedia("a", "b", "c"); },
       {"a", "b", "c"},
       recordedResult(10),
       ""},
      {"发送群markdown",
       recorderAddress<11, kText, T, T, T, T, T, T>(),
       [](G g) {
         // The two strings in braces are one key and its value; the host receives them as a single
         // text argument, the fourth.
         return g.sendGroupMarkdown("t1", "t2", "t3", {"k", "v"}, "t5", "t6");
       },
       {"t1", "t2", "t3", R"([{"key":"k","value":"v"}])", "t5", "t6"},
       recordedResult(11),
       ""},
      {"发送单聊消息",
       recorderAddress<12, kText, T, T, T, T>(),
       [](G g) { return g.sendPrivateMessage("用户7", "内容", {}, "消息8"); },
       {"用户7", "内容", "", "消息8"},
       recordedResult(12),
       ""},
      {"发送单聊语音",
       recorderAddress<13, kText, T, T, T>(),
       [](G g) { return g.sendPrivateVoice("a", {}, "c"); },
       {"a", "", "c"},
       recordedResult(13),
       ""},
      {"发送单聊视频",
       recorderAddress<14, kText, T, T, T>(),
       [](G g) { return g.sendPrivateVideo("a"); },
       {"a", "", ""},
       recordedResult(14),
       ""},
      {"发送单聊富媒体",
       recorderAddress<15, kText, T, T, T>(),
       [](G g) { return g.sendPrivateRichMedia("a", "b", "c"); },
       {"a", "b", "c"},
       recordedResult(15),
       ""},
      {"发送单聊markdown",
       recorderAddress<16, kText, T, T, T, T, T, T>(),
       [](G g) { return g.sendPrivateMarkdown("t1"); },
       {"t1", "", "", "", "", ""},
       recordedResult(16),
       ""},
      {"发送频道消息",
       recorderAddress<17, kText, T, T, T, T>(),
       [](G g) { return g.sendChannelMessage("a", "b"); },
       {"a", "b", "", ""},
       recordedResult(17),
       ""},
      {"取最新消息id",
       recorderAddress<18, kText>(),
       [](G g) { return g.getLatestMessageId(); },
       {},
       recordedResult(18),
       ""},
      {"置最新消息id",
       recorderAddress<19, ResultKind::kNone, T>(),
       [](G g) {
         // This operation has no result, so the lambda returns an empty text in both situations
         // and only the log shows whether the host was called.
         g.setLatestMessageId("消息5");
         return std::string();
       },
       {"消息5"},
       "",
       ""},
      {"回应互动事件",
       recorderAddress<20, kText, T, I>(),
       [](G g) { return g.answerInteraction("事件1", -7); },
       {"事件1", "-7"},
       recordedResult(20),
       ""},
      {"取框架在线信息",
       recorderAddress<21, kText>(),
       [](G g) { return g.getHostOnlineInfo(); },
       {},
       recordedResult(21),
       ""},
      {"取缓存全部群",
       recorderAddress<22, kText>(),
       [](G g) { return g.getCachedGroups(); },
       {},
       recordedResult(22),
       ""},
      {"撤回单聊消息",
       recorderAddress<23, ResultKind::kInteger, T, T>(),
       [](G g) { return std::to_string(g.recallPrivateMessage("a", "b")); },
       {"a", "b"},
       "-1",
       "0"},
      {"撤回群聊消息",
       recorderAddress<24, ResultKind::kInteger, T, T>(),
       [](G g) { return std::to_string(g.recallGroupMessage("a", "b")); },
       {"a", "b"},
       "-1",
       "0"},
      {"撤回子频道聊消息",
       recorderAddress<25, ResultKind::kInteger, T, T, B>(),
       [](G g) { return std::to_string(g.recallChannelMessage("a", "b")); },
       {"a", "b", "0"},
       "-1",
       "0"},
  };
  return cases;
}

// Pairs each operation's name with the address of its own recorder, so a call that looks up the
// wrong name shows up as a wrong function number.
std::string fullTable() {
  std::vector<std::pair<std::string, std::string>> members;
  for (const OperationCase& operation : operationCases())
    members.emplace_back(operation.name, decimal(operation.address));
  return tableText(members);
}

class HostGatewayTest : public ::testing::Test {
 protected:
  // Calls left in the log by an earlier test would otherwise appear in the first comparison.
  void SetUp() override { callLog().take(); }
};

TEST_F(HostGatewayTest, EveryOperationCallsItsHostFunctionWithItsArgumentList) {
  HostGateway gateway;
  ASSERT_TRUE(gateway.loadTable(fullTable()));
  for (std::size_t i = 0; i < operationCases().size(); ++i) {
    const OperationCase& operation = operationCases()[i];
    SCOPED_TRACE(operation.name);
    EXPECT_EQ(operation.call(gateway), operation.result);
    // The log is taken after each operation, so it must hold exactly one call; index 5, for
    // instance, is 发送群消息 and must show function 6.
    EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{i + 1, operation.hostArguments}}));
  }
}

TEST_F(HostGatewayTest, EveryOperationIsUnavailableBeforeAnyTableAndAfterAnEmptyOne) {
  HostGateway fresh;
  HostGateway emptyTextOnly;
  // An empty text counts as a successful load even when the gateway has no table yet, and it makes
  // nothing available.
  EXPECT_TRUE(emptyTextOnly.loadTable(""));
  for (const HostGateway* gateway : {&fresh, &emptyTextOnly}) {
    for (const OperationCase& operation : operationCases()) {
      SCOPED_TRACE(operation.name);
      EXPECT_EQ(operation.call(*gateway), operation.unavailableResult);
    }
  }
  // Checked once after both gateways: a single host call from any operation would still be in the
  // log.
  EXPECT_TRUE(callLog().take().empty());
}

TEST_F(HostGatewayTest, BooleanLeftOutReachesTheHostAsZeroAndTrueAsOne) {
  HostGateway gateway;
  ASSERT_TRUE(gateway.loadTable(fullTable()));
  // The explicit true comes first, so the following call also shows that the flag does not carry
  // over.
  gateway.recallChannelMessage("频道", "消息", true);
  gateway.recallChannelMessage("频道", "消息");
  EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{25, {"频道", "消息", "1"}}, {25, {"频道", "消息", "0"}}}));
}

// How the table's value for 输出日志 is written, given the address A of its host function,
// and whether writeLog then reaches that function.
struct TableCase {
  const char* label;
  // Takes the address as a parameter so that each case can write the same address in its own form.
  std::function<std::string(HostWord)> table;
  bool calls;
};

// The recorder behind 输出日志 in the single-entry tables; it reports itself as function 1.
const HostWord kWriteLogAddress = recorderAddress<1, kText, T>();

std::vector<TableCase> tableCases() {
  std::vector<TableCase> cases = {
      {"decimal address",
       [](HostWord a) {
         return tableText({{"输出日志", decimal(a)}});
       },
       true},
      {"fraction truncated",
       [](HostWord a) {
         // With an address of 4096 the table holds 4096.75, and the call must still reach 4096.
         return tableText({{"输出日志", decimal(a) + ".75"}});
       },
       true},
      {"exponent form",
       [](HostWord a) {
         // An exponent of zero leaves the value unchanged: 4096e0 is 4096.
         return tableText({{"输出日志", decimal(a) + "e0"}});
       },
       true},
      {"among other members",
       [](HostWord a) {
         return tableText({{"x", "1"}, {"输出日志", decimal(a)}, {"y", "[]"}});
       },
       true},
      {"address as a string",
       [](HostWord a) {
         // The digits are right, but a JSON string is not accepted as an address, so the operation
         // stays unavailable.
         return tableText({{"输出日志", std::string("\"").append(decimal(a)).append("\"")}});
       },
       false},
      {"address in an array",
       [](HostWord a) {
         return tableText({{"输出日志", std::string("[").append(decimal(a)).append("]")}});
       },
       false},
      {"true",
       [](HostWord) {
         return tableText({{"输出日志", "true"}});
       },
       false},
      {"zero",
       [](HostWord) {
         // Zero is a valid number but stands for no function, so nothing is called.
         return tableText({{"输出日志", "0"}});
       },
       false},
      {"escaped name",
       [](HostWord a) {
         return tableText({{"\\u8f93\\u51fa\\u65e5\\u5fd7", decimal(a)}});
       },
       false},
      {"later duplicate wins",
       [](HostWord a) {
         return tableText({{"输出日志", "0"}, {"输出日志", decimal(a)}});
       },
       true},
      {"later duplicate zero wins",
       [](HostWord a) {
         // The later zero overrides a usable address; the lookup must not fall back to the earlier
         // entry.
         return tableText({{"输出日志", decimal(a)}, {"输出日志", "0"}});
       },
       false},
      {"operation missing",
       [](HostWord a) {
         // The address is usable but stands under another operation's name, so writeLog must not
         // find it.
         return tableText({{"是否登录", decimal(a)}});
       },
       false},
  };
  if (sizeof(HostWord) == 4) {
    // The table's values are 64-bit; the Win32 host's addresses are their low 32 bits.
    cases.push_back({"high bits dropped",
                     [](HostWord a) {
                       // 4294967296 is 2 to the power of 32: an address of 4096 is written as
                       // 4294971392, whose low 32 bits are 4096 again.
                       return tableText({{"输出日志", std::to_string(a + 4294967296LL)}});
                     },
                     true});
    // The low 32 bits of this value are all zero, so it has to behave like address 0.
    cases.push_back({"only high bits", [](HostWord) { return tableText({{"输出日志", "4294967296"}}); }, false});
  }
  return cases;
}

TEST_F(HostGatewayTest, TableValuesGiveTheAddressOrMakeTheOperationUnavailable) {
  for (const TableCase& table : tableCases()) {
    SCOPED_TRACE(table.label);
    HostGateway gateway;
    // Loading succeeds in every case, since the text is well-formed JSON; an unusable value shows
    // only when the operation is called.
    ASSERT_TRUE(gateway.loadTable(table.table(kWriteLogAddress)));
    const std::string result = gateway.writeLog("行");
    if (table.calls) {
      EXPECT_EQ(result, recordedResult(1));
      EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{1, {"行"}}}));
    } else {
      EXPECT_EQ(result, "");
      // An empty result alone would not prove that the host was left alone, so the log is checked
      // too.
      EXPECT_TRUE(callLog().take().empty());
    }
  }
}

TEST_F(HostGatewayTest, NamesMatchExactlyAndCaseSensitively) {
  HostGateway gateway;
  // The entry differs from 取机器人appid only in the case of its last letters.
  ASSERT_TRUE(gateway.loadTable(tableText({{"取机器人AppID", decimal(recorderAddress<5, kText>())}})));
  EXPECT_EQ(gateway.getBotAppId(), "");
  EXPECT_TRUE(callLog().take().empty());
}

TEST_F(HostGatewayTest, EachLoadReplacesTheTableAndAFailedOneLeavesNothing) {
  const std::string good = tableText({{"输出日志", decimal(kWriteLogAddress)}});
  // The texts have a trailing comma in an array, a missing closing brace and a missing value. The
  // second already contains a complete entry for 输出日志, which must not be used either: its address
  // would be 1.
  for (const char* bad : {"[1,]", "{\"输出日志\":1", "{\"是否登录\":"}) {
    SCOPED_TRACE(bad);
    HostGateway gateway;
    // A good table is loaded first, so the empty result further down shows that the failed load
    // removed it.
    ASSERT_TRUE(gateway.loadTable(good));
    EXPECT_FALSE(gateway.loadTable(bad));
    EXPECT_EQ(gateway.writeLog("x"), "");
    EXPECT_FALSE(gateway.isLoggedIn());
  }
  HostGateway gateway;
  ASSERT_TRUE(gateway.loadTable(good));
  EXPECT_TRUE(gateway.loadTable(""));  // the empty text keeps the table in force
  EXPECT_EQ(gateway.writeLog("x"), recordedResult(1));
  ASSERT_TRUE(gateway.loadTable(tableText({{"是否登录", decimal(recorderAddress<2, ResultKind::kBoolean>())}})));
  EXPECT_EQ(gateway.writeLog("y"), "");  // looked up at each call: the new table holds
  EXPECT_TRUE(gateway.isLoggedIn());
  // The call with "y" left no entry, because the second table has no 输出日志.
  EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{1, {"x"}}, {2, {}}}));
}

TEST_F(HostGatewayTest, ACopySharesTheTableAndOutlivesTheOriginal) {
  // Held in an optional so that the original can be destroyed while the copy lives on.
  std::optional<HostGateway> original(std::in_place);
  ASSERT_TRUE(original->loadTable(tableText({{"输出日志", decimal(kWriteLogAddress)}})));
  const HostGateway copy(*original);
  // From here only the copy keeps the table alive; had it merely referred to the original, the
  // next call would use a destroyed object.
  original.reset();
  EXPECT_EQ(copy.writeLog("z"), recordedResult(1));
  EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{1, {"z"}}}));
}

TEST_F(HostGatewayTest, MarkdownParametersReachTheHostAsTheirJsonArray) {
  HostGateway gateway;
  ASSERT_TRUE(gateway.loadTable(fullTable()));
  struct Case {
    // A flat list read in pairs: key, value, key, value.
    std::vector<std::string> parameters;
    std::string text;
  };
  // Four strings give two objects in the given order. A slash in a value arrives as \/ and a
  // quotation mark as \". An odd count, such as the three strings a, b, c, gives an empty text, as
  // does an empty list.
  const std::vector<Case> cases = {
      {{"title", "Weekly report", "link", "a/b"},
       R"([{"key":"title","value":"Weekly report"},{"key":"link","value":"a\/b"}])"},
      {{"标题", "周报\"一\""}, R"([{"key":"标题","value":"周报\"一\""}])"},
      {{"a", "b", "c"}, ""},
      {{}, ""},
  };
  for (const Case& markdown : cases) {
    SCOPED_TRACE(markdown.text);
    // Even when the parameters give an empty text the send goes ahead, so the recorder's result is
    // expected in every case.
    EXPECT_EQ(gateway.sendPrivateMarkdown("p1", "p2", "p3", markdown.parameters, "p5", "p6"), recordedResult(16));
    // Here the last two arguments are left out as well, and the host must still see six.
    EXPECT_EQ(gateway.sendGroupMarkdown("g1", {}, {}, markdown.parameters), recordedResult(11));
    EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{16, {"p1", "p2", "p3", markdown.text, "p5", "p6"}},
                                                           {11, {"g1", "", "", markdown.text, "", ""}}}));
  }
}

// Send operations' host functions that answer with a null pointer (delivered, with no text)
// and with the platform's refusal.
HostWord CORVALIN_HOST_CALL answersNothing(HostWord, HostWord, HostWord, HostWord) { return 0; }
HostWord CORVALIN_HOST_CALL answersRateLimit(HostWord, HostWord, HostWord, HostWord) {
  static const std::string refusal = std::string("{\"code\":22,\"message\":\"") + kRateLimitMessage + "\"}";
  return reinterpret_cast<HostWord>(refusal.c_str());
}

TEST_F(HostGatewayTest, OutcomeAwareSendsTellUnavailableRefusedAndDelivered) {
  using TrySend =
      SendOutcome (HostGateway::*)(std::string_view, std::string_view, std::string_view, std::string_view) const;
  struct Send {
    const char* name;
    TrySend send;
    HostWord recorder;
    std::size_t function;
  };
  const Send sends[] = {
      {"发送群消息", &HostGateway::trySendGroupMessage, recorderAddress<6, kText, T, T, T, T>(), 6},
      {"发送单聊消息", &HostGateway::trySendPrivateMessage, recorderAddress<12, kText, T, T, T, T>(), 12},
  };
  for (const Send& operation : sends) {
    SCOPED_TRACE(operation.name);
    struct Case {
      const char* label;
      std::string table;
      SendOutcome outcome;
      bool recorded;
    };
    const std::string other = operation.name == std::string("发送群消息") ? "发送单聊消息" : "发送群消息";
    const Case cases[] = {
        {"its host function", tableText({{operation.name, decimal(operation.recorder)}}), SendOutcome::kDelivered,
         true},
        {"a host function answering null",
         tableText({{operation.name, decimal(reinterpret_cast<HostWord>(&answersNothing))}}), SendOutcome::kDelivered,
         false},
        {"a host function refusing",
         tableText({{operation.name, decimal(reinterpret_cast<HostWord>(&answersRateLimit))}}),
         SendOutcome::kRateLimited, false},
        {"missing", tableText({{other, decimal(operation.recorder)}}), SendOutcome::kUnavailable, false},
        {"address as a string", tableText({{operation.name, "\"" + decimal(operation.recorder) + "\""}}),
         SendOutcome::kUnavailable, false},
        {"address 0", tableText({{operation.name, "0"}}), SendOutcome::kUnavailable, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      HostGateway gateway;
      ASSERT_TRUE(gateway.loadTable(c.table));
      EXPECT_EQ((gateway.*operation.send)("目标", "内容", {}, "引用"), c.outcome);
      const std::vector<RecordedCall> expected =
          c.recorded ? std::vector<RecordedCall>{{operation.function, {"目标", "内容", "", "引用"}}}
                     : std::vector<RecordedCall>{};
      EXPECT_EQ(callLog().take(), expected);
    }
  }
}

}  // namespace
}  // namespace corvalin::gateway
