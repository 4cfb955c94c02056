// The mute list: 屏蔽.ini read as the profile functions read it, kept in memory until the file
// changes, and changed one key at a time.
#include "monitor/mute/mute_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/data_files.h"
#include "os/platform.h"
#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace corvalin::monitor {
namespace {

using Sources = std::vector<MutedSource>;
using testing::FileOperation;

constexpr char kGroup[] = "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C";
constexpr char kFriend[] = "D41D8CD98F00B204E9800998ECF8427E";

// The store of the build (the profile functions on Windows) over the system's files.
class MuteListTest : public ::testing::Test {
 protected:
  std::string bytes() const {
    return os::systemFileSystem().read(folder.file(datafiles::kMuteFile)).value_or("<missing>");
  }
  void writeFile(const std::string& content) const {
    ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kMuteFile), content));
  }

  testing::TempFolder folder;
  datafiles::DataFolder data{folder.path(), datafiles::systemIniStore(), os::systemFileSystem()};
  MuteList list;
};

TEST_F(MuteListTest, AMissingFileMutesNothing) {
  EXPECT_EQ(list.sources(data), Sources{});
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, kGroup));
  EXPECT_EQ(list.unmute(data, 1).source, std::nullopt);
  EXPECT_EQ(bytes(), "<missing>");
}

TEST_F(MuteListTest, AHandEditedFileReadsAsTheProfileFunctionsReadIt) {
  writeFile(
      "; muted by hand\r\n"
      "[其他]\r\nG1=2\r\n"
      "[屏蔽]\r\n"
      "G1=2\r\n"
      "junk line\r\n"
      "  f2  =  1  \r\n"
      "g1=1\r\n"   // the same name again: the first entry counts
      "G3=3\r\n"   // no kind
      "G4=\r\n"    // no kind
      ";G5=2\r\n"  // a comment
      "F6\r\n"     // no value: the next entry of the name is not read
      "F6=1\r\n"
      "\r\n"
      "G7='2'\r\n"              // one pair of quotes goes, as in every read
      "[ 屏蔽 ]\r\nG8=2\r\n");  // a later section of the name is not read
  EXPECT_EQ(list.sources(data),
            (Sources{{"G1", ChatKind::kGroup}, {"f2", ChatKind::kPrivate}, {"G7", ChatKind::kGroup}}));
  struct Case {
    ChatKind kind;
    const char* id;
    bool muted;
  };
  for (const Case& c : {
           Case{ChatKind::kGroup, "G1", true},
           Case{ChatKind::kGroup, "g1", true},  // names compare without regard to ASCII case
           Case{ChatKind::kPrivate, "G1", false},
           Case{ChatKind::kPrivate, "F2", true},
           Case{ChatKind::kGroup, "f2", false},
           Case{ChatKind::kGroup, "G3", false},
           Case{ChatKind::kGroup, "G4", false},
           Case{ChatKind::kGroup, "G5", false},
           Case{ChatKind::kPrivate, "F6", false},
           Case{ChatKind::kGroup, "G7", true},
           Case{ChatKind::kGroup, "G8", false},
           Case{ChatKind::kGroup, "G", false},
           Case{ChatKind::kGroup, "", false},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(list.mutes(data, c.kind, c.id), c.muted);
    // The same answer as a profile read of the id's entry.
    const std::string kind = data.read(datafiles::kMuteFile, datafiles::kMuteSection, c.id);
    EXPECT_EQ(kind == (c.kind == ChatKind::kGroup ? "2" : "1"), c.muted);
  }
}

TEST_F(MuteListTest, MutingAndUnmutingWritesOneKeyAtATime) {
  EXPECT_EQ(list.mute(data, {kGroup, ChatKind::kGroup}), MuteList::Outcome::kChanged);
  EXPECT_EQ(bytes(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n");
  EXPECT_EQ(list.mute(data, {kGroup, ChatKind::kGroup}), MuteList::Outcome::kUnchanged);
  EXPECT_EQ(list.mute(data, {kFriend, ChatKind::kPrivate}), MuteList::Outcome::kChanged);
  EXPECT_EQ(bytes(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kFriend + "=1\r\n");
  EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, kGroup));
  EXPECT_TRUE(list.mutes(data, ChatKind::kPrivate, kFriend));

  const MuteList::Unmuted first = list.unmute(data, 1);
  EXPECT_EQ(first.source, (MutedSource{kGroup, ChatKind::kGroup}));
  EXPECT_EQ(first.outcome, MuteList::Outcome::kChanged);
  EXPECT_EQ(bytes(), std::string("[屏蔽]\r\n") + kFriend + "=1\r\n");
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, kGroup));
  for (int position : {0, 2, -1}) EXPECT_EQ(list.unmute(data, position).source, std::nullopt);
  EXPECT_EQ(list.unmute(data, 1).source, (MutedSource{kFriend, ChatKind::kPrivate}));
  EXPECT_EQ(bytes(), "[屏蔽]\r\n");
  EXPECT_EQ(list.sources(data), Sources{});
}

TEST_F(MuteListTest, OneIdHoldsOneKind) {
  ASSERT_EQ(list.mute(data, {"X1", ChatKind::kGroup}), MuteList::Outcome::kChanged);
  EXPECT_EQ(list.mute(data, {"x1", ChatKind::kPrivate}), MuteList::Outcome::kChanged);
  EXPECT_EQ(bytes(), "[屏蔽]\r\nX1=1\r\n");
  EXPECT_EQ(list.sources(data), (Sources{{"X1", ChatKind::kPrivate}}));
}

TEST_F(MuteListTest, UnmutingRemovesEveryEntryThatWouldMuteTheSourceAgain) {
  writeFile("[屏蔽]\r\nG1=2\r\nF2=1\r\ng1=2\r\nG1=1\r\n");
  EXPECT_EQ(list.unmute(data, 1).source, (MutedSource{"G1", ChatKind::kGroup}));
  EXPECT_EQ(bytes(), "[屏蔽]\r\nF2=1\r\n");
  EXPECT_EQ(list.sources(data), (Sources{{"F2", ChatKind::kPrivate}}));
}

// Ids that hold a byte a key cannot carry as it stands are stored with that byte encoded;
// every one is muted on its own, listed as it is, and unmuted again. Plain ids keep their
// bytes.
TEST_F(MuteListTest, AnyIdCanBeMuted) {
  struct Case {
    std::string id, key;
  };
  const Case cases[] = {
      {"C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C", "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C"},
      {"群组甲", "群组甲"},
      {"a-b_c.d~e!f", "a-b_c.d~e!f"},
      {"G=1", "G%3D1"},
      {" G1", "%20G1"},
      {"G1 ", "G1%20"},
      {"G 1", "G 1"},
      {";G1", "%3BG1"},
      {"[G1]", "%5BG1%5D"},
      {"g[1]", "g%5B1%5D"},
      {"100%41", "100%2541"},
      {"G\r\n[主人]", "G%0D%0A%5B主人%5D"},
      {"\t", "%09"},
      {std::string("G\0"
                   "1",
                   3),
       "G%001"},
      {"癧", "癧"},  // its second byte is "[": the character stays whole
  };
  std::string file = "[屏蔽]\r\n";
  Sources expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(list.mute(data, {c.id, ChatKind::kGroup}), MuteList::Outcome::kChanged);
    EXPECT_EQ(list.mute(data, {c.id, ChatKind::kGroup}), MuteList::Outcome::kUnchanged);
    file += c.key + "=2\r\n";
    expected.push_back({c.id, ChatKind::kGroup});
  }
  EXPECT_EQ(bytes(), file);
  EXPECT_EQ(list.sources(data), expected);
  for (const Case& c : cases) EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, c.id)) << c.key;
  for (const char* other : {"G1", "G", "g1", "1"}) EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, other)) << other;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(list.unmute(data, 1).source, (MutedSource{c.id, ChatKind::kGroup}));
    EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, c.id));
  }
  EXPECT_EQ(bytes(), "[屏蔽]\r\n");
  // The one id that no key can name.
  EXPECT_EQ(list.mute(data, {"", ChatKind::kGroup}), MuteList::Outcome::kFailed);
}

// Before the encoding, every id that could be stored stood as it was: those keys still mute the ids
// they name, and muting such an id again changes nothing.
TEST_F(MuteListTest, FilesWrittenBeforeTheEncodingStillMute) {
  const std::string before = "[屏蔽]\r\na%41b=2\r\nx]y=1\r\nk;v=2\r\n100%=2\r\nx%3Dy=2\r\n";
  writeFile(before);
  struct Case {
    ChatKind kind;
    const char* id;
    bool muted;
  };
  for (const Case& c : {
           Case{ChatKind::kGroup, "a%41b", true},
           Case{ChatKind::kGroup, "aAb", false},
           Case{ChatKind::kPrivate, "x]y", true},
           Case{ChatKind::kGroup, "k;v", true},
           Case{ChatKind::kGroup, "100%", true},
           Case{ChatKind::kGroup, "x%3Dy", true},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(list.mutes(data, c.kind, c.id), c.muted);
    if (c.muted) EXPECT_EQ(list.mute(data, {c.id, c.kind}), MuteList::Outcome::kUnchanged);
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(list.unmute(data, 1).outcome, MuteList::Outcome::kChanged);
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, "a%41b"));
  EXPECT_EQ(bytes(), "[屏蔽]\r\nx]y=1\r\nk;v=2\r\n100%=2\r\nx%3Dy=2\r\n");
}

TEST_F(MuteListTest, AFileThatCannotBeWrittenIsAFailure) {
  ASSERT_TRUE(os::systemFileSystem().makeFolders(folder.file(datafiles::kMuteFile) + os::kPathSeparator));
  EXPECT_EQ(list.mute(data, {kGroup, ChatKind::kGroup}), MuteList::Outcome::kFailed);
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, kGroup));
}

// Forwards ask on several threads while the master mutes and unmutes: every answer is one of
// the file's states, and the list ends as the file does.
TEST_F(MuteListTest, QuestionsOnManyThreadsWhileTheListChanges) {
  ASSERT_EQ(list.mute(data, {"STEADY", ChatKind::kGroup}), MuteList::Outcome::kChanged);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([&] {
      while (!done.load()) {
        if (!list.mutes(data, ChatKind::kGroup, "STEADY")) ++wrong;
        if (list.mutes(data, ChatKind::kPrivate, "STEADY")) ++wrong;
        list.mutes(data, ChatKind::kGroup, "TOGGLED");
      }
    });
  }
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(list.mute(data, {"TOGGLED", ChatKind::kGroup}), MuteList::Outcome::kChanged);
    ASSERT_EQ(list.unmute(data, 2).source, (MutedSource{"TOGGLED", ChatKind::kGroup}));
  }
  done = true;
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(list.sources(data), (Sources{{"STEADY", ChatKind::kGroup}}));
  EXPECT_EQ(bytes(), "[屏蔽]\r\nSTEADY=2\r\n");
}

// The portable store over a file system that counts: what each question costs.
class MuteListCostTest : public ::testing::Test {
 protected:
  void writeFile(const std::string& content) const {
    ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kMuteFile), content));
  }

  testing::TempFolder folder;
  testing::FaultyFileSystem files{os::systemFileSystem()};
  datafiles::PortableIniStore store{files};
  datafiles::DataFolder data{folder.path(), store, files};
  MuteList list;
};

TEST_F(MuteListCostTest, TheFileIsReadOnlyWhenItChanged) {
  std::string content = "[屏蔽]\r\n";
  for (int i = 0; i < 1000; ++i) content += "G" + std::to_string(i) + "=2\r\n";
  writeFile(content);
  EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, "G999"));
  files.heal();
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(list.mutes(data, ChatKind::kGroup, "G" + std::to_string(i)));
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, "G1000"));
  EXPECT_EQ(files.count(FileOperation::kRead), 0);
  EXPECT_EQ(files.count(FileOperation::kStamp), 1001);

  // Changed by someone else: seen at the next question.
  writeFile("[屏蔽]\r\nG1000=2\r\n");
  EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, "G1000"));
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, "G1"));
  // Changed by the list itself.
  ASSERT_EQ(list.mute(data, {"G1", ChatKind::kGroup}), MuteList::Outcome::kChanged);
  EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, "G1"));
  ASSERT_EQ(list.unmute(data, 1).outcome, MuteList::Outcome::kChanged);
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, "G1000"));
}

TEST_F(MuteListCostTest, ADeletionThatFailsIsReportedAndTheSourceStaysMuted) {
  writeFile("[屏蔽]\r\nG1=2\r\n");
  files.failNth(FileOperation::kWrite, 1, true);
  const MuteList::Unmuted unmuted = list.unmute(data, 1);
  EXPECT_EQ(unmuted.source, (MutedSource{"G1", ChatKind::kGroup}));
  EXPECT_EQ(unmuted.outcome, MuteList::Outcome::kFailed);
  EXPECT_TRUE(list.mutes(data, ChatKind::kGroup, "G1"));
  EXPECT_EQ(list.mute(data, {"G2", ChatKind::kGroup}), MuteList::Outcome::kFailed);
  EXPECT_FALSE(list.mutes(data, ChatKind::kGroup, "G2"));
}

}  // namespace
}  // namespace corvalin::monitor
