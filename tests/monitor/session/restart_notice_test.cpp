// A session that Uninit ends: the note it leaves beside config.ini, and the one notice the
// next Enable sends from it into the session's chat.
#include "monitor/session/restart_notice.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "datafiles/ini_store.h"
#include "monitor/monitor_fixture.h"
#include "monitor/session/monitoring_session.h"
#include "support/faulty_file_system.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;
using Calls = std::vector<HostCall>;

constexpr char kGroup[] = "GROUP000111222333444";

class RestartNoticeTest : public MonitorTest {
 protected:
  RestartNoticeTest() {
    state.platform = os::Platform(files, clock, os::systemRandom());
    state.iniStore = &store;
    bindMaster();
  }
  // Uninit's part and Enable's, as the lifecycle runs them.
  void restart() {
    state.sessionExpiry.stop();
    state.sessionExpiry.reopen();
    closeSessionForRestart(state.sessionContext());
  }

  testing::FaultyFileSystem files{os::systemFileSystem()};
  datafiles::PortableIniStore store{files};
};

TEST_F(RestartNoticeTest, TheSessionsChatIsToldOnceAtTheNextEnableQuotingItsLastMessage) {
  struct Case {
    ChatKind session;
    std::string note;
    HostCall notice;
  };
  const Case cases[] = {
      {ChatKind::kPrivate, "[会话]\r\n是否为群组=假\r\n消息ID=m2\r\n目标=MASTER000111222333\r\n",
       privateSend(kMaster, kRestartNotice, "m2")},
      {ChatKind::kGroup, "[会话]\r\n是否为群组=真\r\n消息ID=m2\r\n目标=GROUP000111222333444\r\n",
       groupSend(kGroup, kRestartNotice, "m2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const auto fromMaster = [&](const std::string& id, const std::string& text) {
      c.session == ChatKind::kGroup ? groupMessage(kGroup, kMaster, id, text) : privateMessage(kMaster, id, text);
    };
    fromMaster("m1", "监控");
    fromMaster("m2", "备忘");  // refreshes: the session's traffic answers m2
    takeCalls();

    restart();
    EXPECT_EQ(fileBytes(datafiles::kSessionFile), "<missing>");
    EXPECT_EQ(fileBytes(datafiles::kRestartNoteFile), c.note);
    EXPECT_TRUE(takeCalls().empty());  // Uninit says nothing

    tellRestartedSession(state.sessionContext());
    EXPECT_EQ(takeCalls(), Calls{c.notice});
    EXPECT_EQ(fileBytes(datafiles::kRestartNoteFile), "<missing>");
    tellRestartedSession(state.sessionContext());
    EXPECT_TRUE(takeCalls().empty());
  }
}

TEST_F(RestartNoticeTest, NoSessionNoNoteNoSend) {
  restart();
  EXPECT_EQ(fileBytes(datafiles::kRestartNoteFile), "<missing>");
  tellRestartedSession(state.sessionContext());
  EXPECT_TRUE(takeCalls().empty());
}

// A session left open tells nothing; a note that cannot be deleted is not told, since it
// would be told at every Enable; a note without its target, written halfway, tells nobody.
TEST_F(RestartNoticeTest, WhatCannotBeDoneWholeTellsNothing) {
  privateMessage(kMaster, "m1", "监控");
  takeCalls();
  files.failNth(testing::FileOperation::kRemove, 1);
  restart();
  EXPECT_NE(fileBytes(datafiles::kSessionFile), "<missing>");
  EXPECT_EQ(fileBytes(datafiles::kRestartNoteFile), "<missing>");

  files.heal();
  restart();
  files.failNth(testing::FileOperation::kRemove, 1);
  tellRestartedSession(state.sessionContext());
  EXPECT_TRUE(takeCalls().empty());

  files.heal();
  writeFile(datafiles::kRestartNoteFile, "[会话]\r\n是否为群组=假\r\n消息ID=m1\r\n");
  tellRestartedSession(state.sessionContext());
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(fileBytes(datafiles::kRestartNoteFile), "<missing>");
}

}  // namespace
}  // namespace corvalin::monitor
