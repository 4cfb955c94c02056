// The access rules of the data files, held by every store of the build (ini_store_cases.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datafiles/ini_store.h"
#include "datafiles/profile_name.h"
#include "ini_store_cases.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::datafiles {
namespace {

class IniStoreRules : public ::testing::TestWithParam<StoreUnderTest> {
 protected:
  IniStore& store() { return *GetParam().store; }
  std::string file(const std::string& bytes, const std::string& name = "t.ini") {
    const std::string path = temp_.file(name);
    EXPECT_TRUE(os::systemFileSystem().write(path, bytes));
    return path;
  }
  std::string bytesOf(const std::string& path) { return os::systemFileSystem().read(path).value_or("<missing>"); }

  testing::TempFolder temp_;
};

constexpr char kFixture[] =
    "[msg]\r\n"
    "from=10001\r\n"
    "  Key Two  =  padded value  \r\n"
    "noequals\r\n"
    "[ 主人 ]\r\n"
    "主人=123\r\n"
    "[MSGID]\r\n"
    "1=20002:msg-1:2\r\n"
    "quoted=\"  q  \"\r\n"
    "half=\"x\r\n"
    "empty=\r\n"
    "eq=a=b:c\r\n"
    "[msg]\r\n"
    "later=only in the second [msg]\r\n";

TEST_P(IniStoreRules, ReadsTheFirstMatchingEntryWithNamesFoldedAndTrimmed) {
  const std::string path = file(kFixture);
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
  };
  for (const Case& c : {
           Case{"msg", "from", "", "10001"},
           Case{"MSG", "FROM", "", "10001"},
           Case{" msg", "\tfrom ", "", "10001"},
           Case{"msg", "key two", "", "padded value"},
           Case{"主人", "主人", "", "123"},
           Case{"msgid", "1", "", "20002:msg-1:2"},
           Case{"msgid", "quoted", "", "  q  "},  // one pair of quotes goes, the spaces inside stay
           Case{"msgid", "half", "", "\"x"},
           Case{"msgid", "empty", "d", ""},  // present but empty: not the default
           Case{"msgid", "eq", "", "a=b:c"},
           Case{"msg", "noequals", "d", "d"},
           Case{"msg", "later", "d", "d"},  // only the first section of a name is searched
           Case{"msg", "missing", "所有人触发", "所有人触发"},
           Case{"missing", "from", "", ""},
           Case{"missing", "from", "所有人触发  ", "所有人触发"},  // trailing spaces of a default go
           Case{"missing", "from", "'q'", "q"},
       }) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(store().read(path, c.section, c.key, c.fallback), c.expected);
  }
  EXPECT_EQ(store().read(temp_.file("nothing.ini"), "msg", "from", "所有人触发"), "所有人触发");
}

// Leading bytes of value 32 or less are skipped in the names; a name left empty reads as the
// empty text. Our own rule (the system we test under only skips white space).
TEST_P(IniStoreRules, NamesLeftEmptyAfterTheLeadingControlBytesReadAsEmpty) {
  if (!GetParam().portable) GTEST_SKIP() << "the rule of the profile functions we follow, not of this system";
  const std::string path = file(kFixture);
  EXPECT_EQ(store().read(path, "\x01msg",
                         "\x02"
                         "from",
                         "d"),
            "10001");
  EXPECT_EQ(store().read(path, "", "from", "d"), "");
  EXPECT_EQ(store().read(path, "msg", " \x01 ", "d"), "");
  EXPECT_EQ(store().read(" ", "msg", "from", "d"), "");
}

TEST_P(IniStoreRules, ReadingManyKeysAtOnceGivesWhatEachReadGives) {
  const std::string path = file(kFixture);
  const std::vector<std::string> keys = {"from", "FROM", "\tfrom ", "key two", "noequals", "missing", "",
                                         " ",    "1",    "quoted",  "half",    "empty",    "eq",      "later"};
  for (const char* section : {"msg", "MSGID", " 主人", "missing", ""}) {
    SCOPED_TRACE(section);
    std::vector<std::string> oneByOne;
    for (const std::string& key : keys) oneByOne.push_back(store().read(path, section, key));
    EXPECT_EQ(store().readEach(path, section, keys), oneByOne);
    EXPECT_EQ(store().readEach(temp_.file("nothing.ini"), section, keys), std::vector<std::string>(keys.size()));
  }
}

TEST_P(IniStoreRules, LongValuesComeBackCutToTheReadBuffer) {
  const std::string path = temp_.file("long.ini");
  ASSERT_TRUE(store().write(path, "s", "ascii", std::string(12000, 'x')));
  EXPECT_EQ(store().read(path, "s", "ascii"), std::string(kReadBufferBytes - 1, 'x'));
  // A double-byte character that would straddle the end of the buffer is left out whole.
  ASSERT_TRUE(store().write(path, "s", "gbk", std::string(kReadBufferBytes - 2, 'y') + "中"));
  EXPECT_EQ(store().read(path, "s", "gbk"), std::string(kReadBufferBytes - 2, 'y'));
}

TEST_P(IniStoreRules, WritesOneKeyAtATimeInTheFileFormat) {
  const std::string path = temp_.file("主人.ini");
  ASSERT_TRUE(store().write(path, "主人", "主人", "123"));
  ASSERT_TRUE(store().write(path, "验证码", "验证码", "0123456789"));
  ASSERT_TRUE(store().write(path, "主人", "主人", "456"));
  ASSERT_TRUE(store().write(path, "验证码", "验证码", ""));  // the key stays, with an empty value
  ASSERT_TRUE(store().write(path, "主人", "备注", "a=b:c"));
  EXPECT_EQ(bytesOf(path), "[主人]\r\n主人=456\r\n备注=a=b:c\r\n[验证码]\r\n验证码=\r\n");
  EXPECT_EQ(store().read(path, "验证码", "验证码", "d"), "");
  EXPECT_EQ(store().read(path, "主人", "备注"), "a=b:c");
}

// Our store changes the line of the key it writes or deletes and keeps every other byte of the
// file. The profile functions we test under write every line anew in their own form: blank
// lines and the white space around names go, each line ends with CR LF, a header without a
// name is dropped (its entries join the section before it), a byte that the code page does
// not decode becomes "?".
struct Rewrite {
  const char* name;
  std::string before;
  std::function<bool(IniStore&, const std::string&)> change;
  std::string ours, system;
};

TEST_P(IniStoreRules, AChangeRewritesTheLineOfItsKeyAndNothingElse) {
  const Rewrite rewrites[] = {
      {"hand-edited lines", "; note\n[ msg ]\r\nfrom = 1 \n\n[状态]\r是否为群组=真\r\n",
       [](IniStore& store, const std::string& path) { return store.write(path, "msg", "FROM", "2"); },
       "; note\n[ msg ]\r\nfrom=2\n\n[状态]\r是否为群组=真\r\n",
       "; note\r\n[msg]\r\nfrom=2\r\n[状态]\r\n是否为群组=真\r\n"},
      {"a header without a name", "[a]\r\nk=1\r\n[]\r\nx=2\r\n[b]\r\ny=3\r\n",
       [](IniStore& store, const std::string& path) { return store.write(path, "b", "y", "4"); },
       "[a]\r\nk=1\r\n[]\r\nx=2\r\n[b]\r\ny=4\r\n", "[a]\r\nk=1\r\nx=2\r\n[b]\r\ny=4\r\n"},
      {"bytes the code page does not decode",
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nE\x80=1\r\nk=a\x81\r\nl=\x81\x7F\r\nj=b\r\n",
       [](IniStore& store, const std::string& path) { return store.write(path, "屏蔽", "j", "c"); },
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nE\x80=1\r\nk=a\x81\r\nl=\x81\x7F\r\nj=c\r\n",
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nE\x80=1\r\nk=a?\r\nl=?\r\nj=c\r\n"},
      // The system's store deletes through the portable one: the profile functions delete one
      // entry at a time.
      {"a deletion beside bytes the code page does not decode",
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nk=a\x81\r\nj=b\r\n",
       [](IniStore& store, const std::string& path) { return store.removeEvery(path, "屏蔽", "j"); },
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nk=a\x81\r\n",
       "[屏蔽]\r\nBAD\xFF"
       "FFF=2\r\nk=a\x81\r\n"},
      {"a new key after blank lines", "[s]\nk=v\n\n\n[t]\nx=1",
       [](IniStore& store, const std::string& path) { return store.write(path, "s", "new", "n"); },
       "[s]\nk=v\nnew=n\r\n\n\n[t]\nx=1", "[s]\r\nk=v\r\nnew=n\r\n[t]\r\nx=1\r\n"},
      {"a new section behind a last line without a line break", "[s]\r\n  k = v",
       [](IniStore& store, const std::string& path) { return store.write(path, "t", "x", "1"); },
       "[s]\r\n  k = v\r\n[t]\r\nx=1\r\n", "[s]\r\nk=v\r\n[t]\r\nx=1\r\n"},
      {"a deletion of hand-edited lines", "[屏蔽]\r\nA1=2\r\nB2 = 1\r\n;c\r\n[x]\r\nk=v\r\n",
       [](IniStore& store, const std::string& path) { return store.removeEvery(path, "屏蔽", "A1"); },
       "[屏蔽]\r\nB2 = 1\r\n;c\r\n[x]\r\nk=v\r\n", "[屏蔽]\r\nB2 = 1\r\n;c\r\n[x]\r\nk=v\r\n"},
  };
  for (const Rewrite& r : rewrites) {
    SCOPED_TRACE(r.name);
    const std::string path = file(r.before);
    ASSERT_TRUE(r.change(store(), path));
    EXPECT_EQ(bytesOf(path), GetParam().portable ? r.ours : r.system);
  }
  // Writing the value a key already has leaves the file as it is.
  const std::string same = file("[s]\nk=v\n", "same.ini");
  ASSERT_TRUE(store().write(same, "s", "k", "v"));
  EXPECT_EQ(bytesOf(same), "[s]\nk=v\n");
}

TEST_P(IniStoreRules, AFileMarkedAsUtf8IsReadAndWrittenAsUtf8) {
  const std::string path = file("\xEF\xBB\xBF[s]\r\nk=\xE4\xB8\xAD\r\n");
  EXPECT_EQ(store().read(path, "s", "k"), "中");
  ASSERT_TRUE(store().write(path, "s", "k2", "文"));
  EXPECT_EQ(bytesOf(path), "\xEF\xBB\xBF[s]\r\nk=\xE4\xB8\xAD\r\nk2=\xE6\x96\x87\r\n");
}

// profileNameKey says which names the store takes for the same entry.
TEST_P(IniStoreRules, NamesOfTheSameKeyFindTheSameEntry) {
  struct Case {
    const char* written;
    const char* looked;
  };
  for (const Case& c : {
           Case{"C7D2E9A4", "C7D2E9A4"},
           Case{"C7D2E9A4", "c7d2e9a4"},
           Case{"C7D2E9A4", " C7D2E9A4\t"},
           Case{"C7D2E9A4", "C7D2E9A"},
           Case{"丄", "乤"},  // trail bytes 41 and 61: no letters
           Case{"Ａ", "ａ"},  // full-width letters keep their case
           Case{"ΑΒ", "αβ"},
           Case{"a b", "A B"},
           Case{"a b", "a  b"},
       }) {
    SCOPED_TRACE(std::string(c.written) + " / " + c.looked);
    const std::string path = temp_.file("names.ini");
    ASSERT_TRUE(os::systemFileSystem().write(path, ""));
    ASSERT_TRUE(store().write(path, "屏蔽", c.written, "2"));
    const bool same = profileNameKey(c.written) == profileNameKey(c.looked);
    EXPECT_EQ(store().read(path, "屏蔽", c.looked, "none"), same ? "2" : "none");
  }
}

TEST_P(IniStoreRules, ListsTheKeysOfTheFirstSectionOfTheName) {
  using Names = std::vector<std::string>;
  const std::string path = file(
      "before=0\r\n[屏蔽]\r\nA1=2\r\n;note=1\r\nnoequals\r\n=empty\r\n  b2  =  1 \r\nA1=1\r\n[其他]\r\n"
      "z=1\r\n[ 屏蔽 ]\r\nlater=2\r\n[Msg]\r\nfrom=1\r\n[empty first]\r\n=x\r\ny=1\r\n");
  EXPECT_EQ(store().keys(path, "屏蔽"), (Names{"A1", "", "b2", "A1"}));
  EXPECT_EQ(store().keys(path, "其他"), Names{"z"});
  EXPECT_EQ(store().keys(path, "MSG"), Names{"from"});
  EXPECT_EQ(store().keys(path, " 屏蔽"), Names{});  // the name asked for is not trimmed
  EXPECT_EQ(store().keys(path, ""), Names{"before"});
  EXPECT_EQ(store().keys(path, "empty first"), Names{});
  EXPECT_EQ(store().keys(path, "missing"), Names{});
  EXPECT_EQ(store().keys(temp_.file("nothing.ini"), "屏蔽"), Names{});
  // A list longer than the read buffer comes back whole.
  std::string many = "[屏蔽]\r\n";
  Names expected;
  for (int i = 0; i < 1000; ++i) {
    expected.push_back("C7D2E9A4B1F35E8D6A0C2B4F9E7D" + std::to_string(1000 + i));
    many += expected.back() + "=2\r\n";
  }
  EXPECT_EQ(store().keys(file(many, "many.ini"), "屏蔽"), expected);
}

// Entries without a value and later sections of the name included, as the profile functions'
// deletion of one key does it again and again.
TEST_P(IniStoreRules, DeletesEveryEntryOfTheNameInOneGo) {
  const std::string path = file("[屏蔽]\r\nA1=2\r\nB2=1\r\na1=1\r\nA1\r\n[x]\r\nA1=v\r\n[屏蔽]\r\nA1=2\r\nC3=2\r\n");
  ASSERT_TRUE(store().removeEvery(path, "屏蔽", "A1"));
  EXPECT_EQ(bytesOf(path), "[屏蔽]\r\nB2=1\r\n[x]\r\nA1=v\r\n[屏蔽]\r\nC3=2\r\n");
  // Nothing to delete: the file is not touched.
  const std::string untouched = file("[s]\nk=v\n", "untouched.ini");
  ASSERT_TRUE(store().removeEvery(untouched, "s", "other"));
  ASSERT_TRUE(store().removeEvery(untouched, "other", "k"));
  EXPECT_EQ(bytesOf(untouched), "[s]\nk=v\n");
  ASSERT_TRUE(store().removeEvery(temp_.file("nothing.ini"), "屏蔽", "A1"));
  EXPECT_FALSE(os::systemFileSystem().exists(temp_.file("nothing.ini")));
}

INSTANTIATE_TEST_SUITE_P(Stores, IniStoreRules, ::testing::ValuesIn(storesUnderTest()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvalin::datafiles
