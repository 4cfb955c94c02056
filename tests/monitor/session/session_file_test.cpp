// config.ini remembered by its stamp: another program's writes and removals are seen at the
// next message, a same-size rewrite within the same second included; the plugin's own writes
// need no read of the file afterwards, and a target that a read gives back otherwise is read.
#include "monitor/session/session_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/forwarding.h"
#include "monitor/session/monitoring_session.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kUser[] = "USER0000111122223333";
// As long as kMaster: a session moved to it keeps config.ini's size.
constexpr char kOtherGroup[] = "GROUPX000111222333";

std::string sessionBytes(const std::string& target, const char* kind) {
  return "[msg]\r\nfrom=" + target + "\r\n[状态]\r\n是否为群组=" + kind + "\r\n";
}

class SessionFileTest : public MonitorTest {
 protected:
  SessionFileTest() { bindMaster(); }

  std::string sessionPath() const { return folder.file(datafiles::kSessionFile); }
  // The forward of a one-to-one message from kUser, and what the host received for it.
  Calls forward(const std::string& id) {
    privateMessage(kUser, id, id);
    return takeCalls();
  }
  static std::string forwardOf(const std::string& id, int number) {
    return forwardText(ChatMessage{ChatKind::kPrivate, "", kUser, id, id}, number);
  }
};

TEST_F(SessionFileTest, AnotherProgramsRewriteWithinTheSameSecondItsRemovalAndItsNewFileAreSeenAtTheNextMessage) {
  privateMessage(kMaster, "open", "监控");
  takeCalls();
  ASSERT_EQ(fileBytes(datafiles::kSessionFile), sessionBytes(kMaster, "假"));
  ASSERT_EQ(forward("p1"), Calls{privateSend(kMaster, forwardOf("p1", 1), "open")});

  // Moved to a group by another program: the same size, the same file, the same second; only
  // the finest part of the write time differs. A rewrite that crossed into the next second
  // proves nothing and is made again.
  const std::string moved = sessionBytes(kOtherGroup, "真");
  bool sameSecond = false;
  for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
    const os::FileStamp before = *os::systemFileSystem().stamp(sessionPath());
    ASSERT_TRUE(testing::awaitFileClockPast(folder.path(), before.lastWrite));
    ASSERT_TRUE(testing::rewriteOutside(sessionPath(), moved));
    const os::FileStamp after = *os::systemFileSystem().stamp(sessionPath());
    ASSERT_EQ(after.size, before.size);
    sameSecond = after.lastWrite / testing::kStampTicksPerSecond == before.lastWrite / testing::kStampTicksPerSecond;
    if (sameSecond) break;
    // Into the next second: back to the master's session, which a forward sees, and again.
    ASSERT_TRUE(testing::rewriteOutside(sessionPath(), sessionBytes(kMaster, "假")));
    ASSERT_EQ(forward("again" + std::to_string(attempt)).size(), 1u);
  }
  ASSERT_TRUE(sameSecond);
  const Calls movedForward = forward("p2");
  ASSERT_EQ(movedForward.size(), 1u);
  EXPECT_EQ(movedForward[0].operation, testing::kSendGroup);
  EXPECT_EQ(movedForward[0].target, kOtherGroup);

  // Removed by another program: no session, no forward.
  std::filesystem::remove(testing::nativePath(sessionPath()));
  EXPECT_EQ(forward("p3"), Calls{});
  EXPECT_FALSE(sessionOpen(state.sessionContext()));

  // Written anew by another program: a session again.
  ASSERT_TRUE(testing::rewriteOutside(sessionPath(), sessionBytes(kMaster, "假")));
  const Calls again = forward("p4");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].operation, testing::kSendPrivate);
  EXPECT_EQ(again[0].target, kMaster);
}

TEST_F(SessionFileTest, ATargetThatAReadGivesBackOtherwiseIsTheOneRead) {
  // The profile functions drop one pair of quotes around a value: the session's chat is then
  // the unquoted id, as a read of config.ini has always said.
  groupMessage("'G1'", kMaster, "open", "监控");
  takeCalls();
  ASSERT_EQ(fileBytes(datafiles::kSessionFile), sessionBytes("'G1'", "真"));
  const Calls forwarded = forward("p1");
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].target, "G1");
}

// The portable store over files that count their reads: a forward asks config.ini for its
// stamp only, also right after the plugin's own write of it, and reads it again once another
// writer changed it.
TEST(SessionFileReads, OnlyAChangeByAnotherWriterMakesAForwardReadConfigIni) {
  InMemoryPluginState plugin;
  PluginState& state = plugin.state;
  testing::FaultyFileSystem& files = plugin.files;

  handlePrivateMessage(state, kMaster, "open", "监控");
  files.heal();  // counts from here
  for (int i = 0; i < 20; ++i) handlePrivateMessage(state, kUser, "m" + std::to_string(i), "hi");
  EXPECT_EQ(files.count(testing::FileOperation::kRead), 0);

  ASSERT_TRUE(plugin.memory.write(std::string(InMemoryPluginState::kFolder) + datafiles::kSessionFile,
                                  sessionBytes(kOtherGroup, "真")));
  files.heal();
  handlePrivateMessage(state, kUser, "moved", "hi");
  EXPECT_GT(files.count(testing::FileOperation::kRead), 0);
  EXPECT_EQ(testing::FakeHost::instance().calls().back().target, kOtherGroup);
  state.stopWorkers();
}

}  // namespace
}  // namespace corvalin::monitor
