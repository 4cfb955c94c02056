/*
 * These tests drive callHost directly, without a gateway or a table: each passes an operation
 * description, a resolver that yields a fixed address, and the arguments. Recorder functions show
 * what reached the host, while small functions defined here return chosen words to show how a
 * result is read back. The fixture holds the count of resolver calls, and the log is emptied
 * before each test because it is shared by them.
 */
#include "gateway/host_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gateway/recording_host.h"

namespace corvalin::gateway {
namespace {

using testing::callLog;
using testing::RecordedCall;
using testing::recorderAddress;
constexpr ArgumentKind T = ArgumentKind::kText;
constexpr ArgumentKind I = ArgumentKind::kInteger;
constexpr ArgumentKind B = ArgumentKind::kBoolean;

// A resolver that answers one address and counts how often it was asked.
struct FixedResolver {
  HostWord address;
  // A pointer, so copies of the resolver add to the same counter in the fixture and the const call
  // operator can still change it.
  int* asked;
  HostWord operator()() const {
    ++*asked;
    return address;
  }
};

class HostCallTest : public ::testing::Test {
 protected:
  void SetUp() override { callLog().take(); }
  FixedResolver resolverFor(HostWord address) { return {address, &asked_}; }
  int asked_ = 0;
};

TEST_F(HostCallTest, TextsReachTheHostAsNulTerminatedCopiesNeverNull) {
  constexpr HostOperation<ResultKind::kText, T, T, T, T> operation{"发送群消息", u"发送群消息"};
  const char backing[] = "群号12345";
  // The length counts bytes: 4 covers both characters only where each takes two bytes, as in GBK;
  // in UTF-8 they would take six. Since digits follow directly, reading on to the terminator would
  // give "群号12345".
  const std::string_view notTerminated(backing, 4);  // "群号" without the digits behind it
  const std::string result = callHost(operation, resolverFor(recorderAddress<1, ResultKind::kText, T, T, T, T>()),
                                      notTerminated, "内容", {}, std::string_view());
  EXPECT_EQ(result, testing::recordedResult(1));
  EXPECT_EQ(callLog().take(), (std::vector<RecordedCall>{{1, {"群号", "内容", "", ""}}}));
  EXPECT_EQ(asked_, 1);
}

TEST_F(HostCallTest, IntegersAndBooleansReachTheHostAsWords) {
  constexpr HostOperation<ResultKind::kInteger, T, I, B, B> operation{"x", u"x"};
  const auto resolve = resolverFor(recorderAddress<2, ResultKind::kInteger, T, I, B, B>());
  // The recorder's integer result is -1 whatever it is given; the arguments are judged from the
  // log, where true is "1" and false is "0".
  EXPECT_EQ(callHost(operation, resolve, "a", -1, true, false), -1);
  EXPECT_EQ(callHost(operation, resolve, "b", 2147483647, false, true), -1);
  EXPECT_EQ(callLog().take(),
            (std::vector<RecordedCall>{{2, {"a", "-1", "1", "0"}}, {2, {"b", "2147483647", "0", "1"}}}));
}

// Host functions whose results exercise the copying of texts and the reading of words.
char hostBuffer[16];
// Every call overwrites the same 16 bytes, so a text may have at most 15 bytes before its
// terminator.
HostWord CORVALIN_HOST_CALL fillBuffer(HostWord text) {
  std::strcpy(hostBuffer, reinterpret_cast<const char*>(text));
  return reinterpret_cast<HostWord>(hostBuffer);
}
HostWord CORVALIN_HOST_CALL returnNull() { return 0; }
HostWord CORVALIN_HOST_CALL returnEmpty() { return reinterpret_cast<HostWord>(""); }
// In a 64-bit HostWord this is the positive number 4294967295; only its low 32 bits read as a
// signed integer give -1.
HostWord CORVALIN_HOST_CALL returnAllOnes32() { return HostWord{0xFFFFFFFFu}; }
HostWord CORVALIN_HOST_CALL returnTwo() { return 2; }

template <typename F>
HostWord addressOf(F* function) {
  return reinterpret_cast<HostWord>(function);
}

TEST_F(HostCallTest, TextResultsAreCopiedAtOnceAndNullIsEmpty) {
  constexpr HostOperation<ResultKind::kText, T> echo{"echo", u"echo"};
  const auto resolve = resolverFor(addressOf(&fillBuffer));
  // The first result is checked after the second call on purpose: had callHost kept a pointer into
  // the buffer, both would read "second".
  const std::string first = callHost(echo, resolve, "第一");
  const std::string second = callHost(echo, resolve, "second");  // the host reuses its buffer
  EXPECT_EQ(first, "第一");
  EXPECT_EQ(second, "second");

  constexpr HostOperation<ResultKind::kText> text{"t", u"t"};
  EXPECT_EQ(callHost(text, resolverFor(addressOf(&returnNull))), "");
  EXPECT_EQ(callHost(text, resolverFor(addressOf(&returnEmpty))), "");
}

TEST_F(HostCallTest, BooleanIsAnyNonzeroWordAndIntegerIsTheLow32BitsSigned) {
  constexpr HostOperation<ResultKind::kBoolean> boolean{"b", u"b"};
  constexpr HostOperation<ResultKind::kInteger> integer{"i", u"i"};
  // The word 2 would count as false if the result were compared with 1 instead of tested against
  // zero.
  EXPECT_TRUE(callHost(boolean, resolverFor(addressOf(&returnTwo))));
  EXPECT_FALSE(callHost(boolean, resolverFor(addressOf(&returnNull))));
  EXPECT_EQ(callHost(integer, resolverFor(addressOf(&returnAllOnes32))), -1);
  EXPECT_EQ(callHost(integer, resolverFor(addressOf(&returnTwo))), 2);
}

TEST_F(HostCallTest, AddressZeroCallsNothingAndGivesEmptyFalseOrZero) {
  const auto unavailable = resolverFor(0);
  EXPECT_EQ(callHost(HostOperation<ResultKind::kText, T>{"a", u"a"}, unavailable, "x"), "");
  EXPECT_FALSE(callHost(HostOperation<ResultKind::kBoolean>{"b", u"b"}, unavailable));
  EXPECT_EQ(callHost(HostOperation<ResultKind::kInteger, T, T, B>{"c", u"c"}, unavailable, "x", "y", true), 0);
  callHost(HostOperation<ResultKind::kNone, T>{"d", u"d"}, unavailable, "x");
  // Four calls, four questions: the resolver is asked once per call, also for the operation
  // without a result.
  EXPECT_EQ(asked_, 4);
  EXPECT_TRUE(callLog().take().empty());
}

}  // namespace
}  // namespace corvalin::gateway
