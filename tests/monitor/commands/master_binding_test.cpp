// Master binding: the code goes only to the host's log, the prompt to the chat, and the
// sender of the pending code becomes the master while the code is valid; the log tells of
// each new master.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

#include "datafiles/data_files.h"
#include "datafiles/ini_store.h"
#include "monitor/commands/verification_code.h"
#include "monitor/delivery/reply.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/monitoring_session.h"
#include "support/faulty_file_system.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::logLine;
using testing::privateSend;

constexpr char kUser[] = "USER0000111122223333";
constexpr char kOther[] = "OTHER0000111122223333";
constexpr char kGroup[] = "GROUP000111222333444";
constexpr char kPrompt[] = "请发送控制台验证码\r\n插件：Corvalin\r\n格式：#设置主人 + 验证码";
// The manual clock's start, in seconds since 1970.
constexpr char kStartTime[] = "1740035171";
// The log line when kUser becomes the master: the id as forwards show it.
const HostCall kUserBecameMaster = logLine("「Corvalin」主人已变更：┃USER00001...");

class MasterBindingTest : public MonitorTest {
 protected:
  // Requests a code in a one-to-one chat and returns it, as the log line shows it.
  std::string requestCode(const std::string& sender = kUser) {
    privateMessage(sender, "req", "#设置主人");
    const std::vector<HostCall> calls = takeCalls();
    EXPECT_EQ(calls.size(), 2u);
    const std::string prefix = "「Corvalin」验证码：";
    if (calls.empty() || !calls[0].text.starts_with(prefix)) return {};
    return calls[0].text.substr(prefix.size());
  }
};

// The file is hidden (only Windows keeps an attribute word; its file system may add "archive").
void expectHidden(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
#else
  (void)path;
#endif
}

bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(MasterBindingTest, CodeRequestLogsTheCodeStoresItWithItsTimeAndPromptsInEitherChat) {
  privateMessage(kUser, "p1", "#设置主人");
  std::vector<HostCall> calls = takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  const std::string code = calls[0].text.substr(std::string("「Corvalin」验证码：").size());
  EXPECT_EQ(code.size(), kVerificationCodeDigits);
  EXPECT_TRUE(allDigits(code));
  EXPECT_EQ(calls[0], logLine("「Corvalin」验证码：" + code));
  EXPECT_EQ(calls[1], privateSend(kUser, kPrompt, "p1"));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), "[验证码]\r\n验证码=" + code + "\r\n时间=" + kStartTime + "\r\n");
  expectHidden(folder.file(datafiles::kMasterFile));
  EXPECT_TRUE(state.masterId.get().empty());

  // Spent by a binding, the next request draws a new code; in a group its prompt starts on a
  // new line.
  privateMessage(kUser, "v1", "#设置主人" + code);
  takeCalls();
  clock.advance(std::chrono::seconds(5));
  groupMessage(kGroup, kUser, "g1", "#设置主人");
  calls = takeCalls();
  ASSERT_EQ(calls.size(), 2u);
  const std::string second = calls[0].text.substr(std::string("「Corvalin」验证码：").size());
  EXPECT_NE(second, code);
  EXPECT_EQ(calls[1], groupSend(kGroup, std::string("\r\n") + kPrompt, "g1"));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile),
            "[验证码]\r\n验证码=" + second + "\r\n时间=1740035176\r\n[主人]\r\n主人=" + kUser + "\r\n");
  expectHidden(folder.file(datafiles::kMasterFile));
}

// Whoever asks while the code is valid gets the same log line and prompt, and the code keeps
// the time of the request that drew it: ten minutes later it is refused, and the next
// request draws a new one.
TEST_F(MasterBindingTest, ARequestWhileTheCodeIsValidShowsItAgainUntilItExpires) {
  const std::string code = requestCode();
  const std::string stored = fileBytes(datafiles::kMasterFile);
  clock.advance(std::chrono::seconds(599));
  privateMessage(kOther, "p2", "#设置主人");
  groupMessage(kGroup, kOther, "g2", "#设置主人");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{
                             logLine("「Corvalin」验证码：" + code),
                             privateSend(kOther, kPrompt, "p2"),
                             logLine("「Corvalin」验证码：" + code),
                             groupSend(kGroup, std::string("\r\n") + kPrompt, "g2"),
                         }));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), stored);
  expectHidden(folder.file(datafiles::kMasterFile));

  clock.advance(std::chrono::seconds(1));
  privateMessage(kUser, "v1", "#设置主人" + code);
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "验证码错误", "v1")}));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), stored);
  EXPECT_TRUE(state.masterId.get().empty());

  const std::string fresh = requestCode();
  EXPECT_NE(fresh, code);
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), "[验证码]\r\n验证码=" + fresh + "\r\n时间=1740035771\r\n");
  clock.advance(std::chrono::seconds(599));
  privateMessage(kUser, "v2", "#设置主人" + fresh);
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v2"), kUserBecameMaster}));
}

// The stored time decides: valid from the request for 600 s, and no more than 600 s ahead
// of the clock; a code without a readable time (a file from before codes expired) is spent.
TEST_F(MasterBindingTest, ACodeIsValidOnlyWithinTenMinutesOfItsStoredTime) {
  struct Case {
    std::string timeLine;  // the line of key 时间, "" for none
    bool valid;
  };
  const Case cases[] = {
      {"", false},
      {"时间=\r\n", false},
      {"时间=abc\r\n", false},
      {"时间=1740035171x\r\n", false},
      {"时间=-9223372036854775808\r\n", false},
      {"时间=99999999999999999999\r\n", false},
      {"时间=1740034571\r\n", false},  // 600 s ago
      {"时间=1740034572\r\n", true},   // 599 s ago
      {std::string("时间=") + kStartTime + "\r\n", true},
      {"时间=1740035771\r\n", true},   // 600 s ahead
      {"时间=1740035772\r\n", false},  // 601 s ahead
  };
  const std::string pending = "1234567890";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeLine);
    const std::string file = "[验证码]\r\n验证码=" + pending + "\r\n" + c.timeLine;
    writeFile(datafiles::kMasterFile, file);
    privateMessage(kUser, "v", "#设置主人" + pending);
    if (c.valid) {
      EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v"), kUserBecameMaster}));
      state.masterId.set("");
    } else {
      EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "验证码错误", "v")}));
      EXPECT_EQ(fileBytes(datafiles::kMasterFile), file);
    }

    writeFile(datafiles::kMasterFile, file);
    const std::string shown = requestCode();
    EXPECT_EQ(shown == pending, c.valid);
    if (!c.valid) {
      EXPECT_EQ(fileBytes(datafiles::kMasterFile), "[验证码]\r\n验证码=" + shown + "\r\n时间=" + kStartTime + "\r\n");
    }
  }
}

TEST_F(MasterBindingTest, VerificationIgnoresEverySpaceButNothingElse) {
  struct Case {
    std::string text;  // "C" stands for the code
    bool binds;
  };
  const Case cases[] = {
      {"#设置主人C", true},           {"#设置主人 C", true},
      {"#设置主人　C　", true},  // full-width spaces
      {" #设置主人C", false},    // does not start with the command word: forwarded, not verified
      {"#设置主人#设置主人C", false}, {"#设置主人C0", false},
      {"#设置主人", false},  // a new request, not a verification
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string code = requestCode();
    std::string text = c.text;
    if (const size_t at = text.find('C'); at != std::string::npos) text.replace(at, 1, code);
    privateMessage(kUser, "v1", text);
    const std::vector<HostCall> calls = takeCalls();
    if (c.binds) {
      EXPECT_EQ(calls, (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v1"), kUserBecameMaster}));
      EXPECT_EQ(state.masterId.get(), kUser);
      state.masterId.set("");
    } else {
      EXPECT_TRUE(calls.empty() || calls.back() != privateSend(kUser, "设置主人成功", "v1"));
      EXPECT_TRUE(state.masterId.get().empty());
    }
  }
}

TEST_F(MasterBindingTest, SpacesInsideTheCodeAreRemovedToo) {
  const std::string code = requestCode();
  const std::string spaced = code.substr(0, 3) + " " + code.substr(3, 4) + "　" + code.substr(7);
  privateMessage(kUser, "v1", "#设置主人 " + spaced);
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v1"), kUserBecameMaster}));
}

TEST_F(MasterBindingTest, SuccessBindsTheSenderSpendsTheCodeAndAnswersInTheGroup) {
  const std::string code = requestCode();
  groupMessage(kGroup, "MEMBER42", "g1", "#设置主人" + code);
  // An id of 11 bytes or fewer shows as the bar and the dots.
  EXPECT_EQ(takeCalls(),
            (std::vector<HostCall>{groupSend(kGroup, "设置主人成功", "g1"), logLine("「Corvalin」主人已变更：┃...")}));
  EXPECT_EQ(state.masterId.get(), "MEMBER42");
  EXPECT_EQ(fileBytes(datafiles::kMasterFile),
            std::string("[验证码]\r\n验证码=\r\n时间=") + kStartTime + "\r\n[主人]\r\n主人=MEMBER42\r\n");

  // The code is spent.
  privateMessage(kUser, "v2", "#设置主人" + code);
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "验证码错误", "v2")}));
  EXPECT_EQ(state.masterId.get(), "MEMBER42");
}

// The host's log tells the operator of each new master; the master binding again is no change.
TEST_F(MasterBindingTest, EveryChangeOfMasterIsLogged) {
  bindMaster();  // as the settings window binds one
  privateMessage(kUser, "v1", "#设置主人" + requestCode());
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v1"), kUserBecameMaster}));
  privateMessage(kUser, "v2", "#设置主人" + requestCode());
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v2")}));
  groupMessage(kGroup, kOther, "v3", "#设置主人" + requestCode(kOther));
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "设置主人成功", "v3"),
                                                logLine("「Corvalin」主人已变更：┃OTHER00001...")}));
  EXPECT_EQ(state.masterId.get(), kOther);
  // An id with line breaks cannot forge a line of the log: they show as spaces.
  const std::string forger = "EVIL\r\n「Corvalin」验证码：0123456789AB";
  groupMessage(kGroup, forger, "v4", "#设置主人" + requestCode(forger));
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "设置主人成功", "v4"),
                                                logLine("「Corvalin」主人已变更：┃EVIL  「Corvalin」验证码：0...")}));
}

// The session follows the master: when someone else binds, the open session's chat hears
// "结束" as at the end of its lifetime, before the new master's answer, and nothing more; the
// master binding again keeps the session.
TEST_F(MasterBindingTest, ABindingBySomeoneElseEndsTheOpenSessionBeforeItsAnswer) {
  struct Case {
    ChatKind session;
    HostCall end;
  };
  const Case cases[] = {
      {ChatKind::kPrivate, privateSend(kMaster, "结束", "m2")},
      {ChatKind::kGroup, groupSend(kGroup, "结束", "m2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.session == ChatKind::kGroup ? "group session" : "one-to-one session");
    bindMaster();
    const auto fromMaster = [&](const std::string& id, const std::string& text) {
      c.session == ChatKind::kGroup ? groupMessage(kGroup, kMaster, id, text) : privateMessage(kMaster, id, text);
    };
    fromMaster("m1", "监控");
    takeCalls();
    fromMaster("m2", "#设置主人" + requestCode(kMaster));  // no change: the session stays
    takeCalls();
    ASSERT_TRUE(sessionOpen(state.sessionContext()));

    privateMessage(kUser, "v1", "#设置主人" + requestCode());
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{c.end, privateSend(kUser, "设置主人成功", "v1"), kUserBecameMaster}));
    EXPECT_FALSE(sessionOpen(state.sessionContext()));
    EXPECT_FALSE(state.sessionExpiry.running());
    privateMessage(kOther, "f1", "还在吗");
    fromMaster("m3", "监控");  // the former master's 监控 is no command any more
    EXPECT_TRUE(takeCalls().empty());
  }
}

TEST_F(MasterBindingTest, FailedAttemptsWriteNothingAndKeepThePendingCode) {
  privateMessage(kUser, "v0", "#设置主人 ");  // nothing pending, empty candidate
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "验证码错误", "v0")}));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), "<missing>");

  const std::string code = requestCode();
  const std::string before = fileBytes(datafiles::kMasterFile);
  groupMessage(kGroup, kUser, "v1", "#设置主人0000000000x");
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{groupSend(kGroup, "验证码错误", "v1")}));
  EXPECT_EQ(fileBytes(datafiles::kMasterFile), before);
  privateMessage(kUser, "v2", "#设置主人" + code);
  EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v2"), kUserBecameMaster}));
}

// The data files through a file system that fails on purpose.
class MasterBindingFaultTest : public MasterBindingTest {
 protected:
  MasterBindingFaultTest() {
    state.platform = os::Platform(files, clock, os::systemRandom());
    state.iniStore = &store;
  }

  testing::FaultyFileSystem files{os::systemFileSystem()};
  datafiles::PortableIniStore store{files};
};

// A code is only shown once both it and its time are stored; a time that could not be written
// leaves the new code expired, so the next request draws another.
TEST_F(MasterBindingFaultTest, ACodeOrTimeThatCannotBeWrittenIsNoSuccess) {
  for (const int failingWrite : {1, 2}) {  // the code's write, the time's
    SCOPED_TRACE(failingWrite);
    files.failNth(testing::FileOperation::kWrite, failingWrite);
    privateMessage(kUser, "req", "#设置主人");
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, kDataFileFailedAnswer, "req")}));
    EXPECT_GT(files.strikes(), 0);
    files.heal();
    const std::string stored = state.dataFolder().read(datafiles::kPendingCodeKey);
    EXPECT_EQ(stored.empty(), failingWrite == 1);
    if (!stored.empty()) {
      privateMessage(kUser, "v", "#设置主人" + stored);
      EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "验证码错误", "v")}));
    }

    const std::string code = requestCode();
    EXPECT_NE(code, stored);
    privateMessage(kUser, "v", "#设置主人" + code);
    EXPECT_EQ(takeCalls(), (std::vector<HostCall>{privateSend(kUser, "设置主人成功", "v"), kUserBecameMaster}));
    state.masterId.set("");
    ASSERT_TRUE(os::systemFileSystem().remove(folder.file(datafiles::kMasterFile)));
  }
}

// Codes come from the secure random source: codes drawn in the same second for the same
// sender (each spent before the next is drawn) differ.
TEST_F(MasterBindingTest, CodesDrawnInTheSameSecondForTheSameSenderDiffer) {
  std::set<std::string> codes;
  for (int i = 0; i < 5; ++i) {
    const std::string code = requestCode();
    codes.insert(code);
    privateMessage(kUser, "v", "#设置主人" + code);
    EXPECT_EQ(takeCalls().front(), privateSend(kUser, "设置主人成功", "v"));
  }
  EXPECT_EQ(codes.size(), 5u);
}

// The chi-square statistic of the digits of 10,000 codes, 9 degrees of freedom.
double digitChiSquare() {
  constexpr int kCodes = 10000;
  std::array<long, 10> counts{};
  for (int i = 0; i < kCodes; ++i) {
    const std::optional<std::string> code = drawVerificationCode(os::systemRandom());
    if (!code || code->size() != kVerificationCodeDigits) {
      ADD_FAILURE() << "no code of ten characters";
      return HUGE_VAL;
    }
    for (const char digit : *code) {
      if (digit < '0' || digit > '9') {
        ADD_FAILURE() << "not a digit: " << digit;
        return HUGE_VAL;
      }
      ++counts[digit - '0'];
    }
  }
  const double expected = kCodes * kVerificationCodeDigits / 10.0;
  double chiSquare = 0;
  for (const long observed : counts) chiSquare += std::pow(observed - expected, 2) / expected;
  return chiSquare;
}

// 10,000 codes: every digit equally likely. The statistic stays below 21.666 (the 1% level).
// A fair source exceeds it in one sample of a hundred, so a sample that does gets a second,
// independent one: a biased source fails both, a fair one both only once in 10,000 runs.
TEST(VerificationCodeTest, DigitFrequenciesPassChiSquareAtOnePercent) {
  constexpr double kOnePercentLevel = 21.666;
  double chiSquare = digitChiSquare();
  if (chiSquare >= kOnePercentLevel) chiSquare = digitChiSquare();
  EXPECT_LT(chiSquare, kOnePercentLevel);
  ::testing::Test::RecordProperty("chi_square", std::to_string(chiSquare));
}

}  // namespace
}  // namespace corvalin::monitor
