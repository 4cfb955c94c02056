#include "monitor/registry/section_key_list.h"

#include <gtest/gtest.h>

#include "datafiles/ini_store.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::monitor {
namespace {

using Keys = std::vector<std::string>;

TEST(SectionKeyList, ReadsKeyNamesFromRawText) {
  struct Case {
    const char* name;
    std::string text, section;
    Keys keys;
  };
  const Case cases[] = {
      {"one section", "[msgid]\r\n1=a\r\n2=b\r\n3=c\r\n", "msgid", {"1", "2", "3"}},
      {"followed by another", "[msgid]\r\n1=a\r\n2=b\r\n3=c\r\n[x]\r\nk=v\r\n", "msgid", {"1", "2", "3"}},
      {"after another", "[x]\r\nk=v\r\n[msgid]\r\n7=a\r\n8=b\r\n", "msgid", {"7", "8"}},
      {"no final line break", "[msgid]\r\n1=a\r\n2=bcd", "msgid", {"1", "2"}},
      {"no final line break, one-byte value", "[msgid]\r\n1=a\r\n2=b", "msgid", {"1", "2"}},
      {"no final line break, empty value", "[msgid]\r\n1=a\r\n2=", "msgid", {"1", "2"}},
      {"empty values", "[s]\r\na=\r\nb=\r\n", "s", {"a", "b"}},
      {"Chinese keys", "[设置]\r\n触发模式=1\r\n主人=2\r\n", "设置", {"触发模式", "主人"}},
      {"missing section", "[msgid]\r\n1=a\r\n", "other", {}},
      {"case significant", "[msgid]\r\n1=a\r\n", "MSGID", {}},
      {"section without entries", "[msgid]\r\n[x]\r\nk=v\r\n", "msgid", {}},
      {"section without =", "[msgid]\r\njunk\r\n", "msgid", {}},
      {"text stops at NUL",
       std::string("[msgid]\r\n1=a\r\n\0"
                   "2=b\r\n",
                   20),
       "msgid",
       {"1"}},
      {"empty file", "", "msgid", {}},
      // A "[" that is the second byte of a Chinese character does not end the section.
      {"bracket inside a character", "[s]\r\n1=\xB0[\r\n2=b\r\n", "s", {"1", "2"}},
      // Nor does one inside a value: only a line that starts with "[" is the next header.
      {"bracket inside a value", "[msgid]\r\n1=a\r\n2=g[1]:b2:2\r\n3=c\r\n[x]\r\nk=v\r\n", "msgid", {"1", "2", "3"}},
      {"indented header", "[msgid]\r\n1=a\r\n  [x]\r\nk=v\r\n", "msgid", {"1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SectionKeyListOfText(c.text, c.section), c.keys) << c.name;
}

TEST(SectionKeyList, MissingFileGivesNoKeys) {
  testing::TempFolder folder;
  EXPECT_EQ(SectionKeyList(os::systemFileSystem(), folder.file("none.ini"), "msgid"), Keys{});
}

void writeRegistry(datafiles::IniStore& store, const std::string& path) {
  for (const char* key : {"1", "2", "3"})
    ASSERT_TRUE(store.write(path, "msgid", key, std::string("abc:") + key + ":" + "中文"));
  ASSERT_TRUE(store.write(path, "other", "k", "v"));
  ASSERT_TRUE(store.write(path, "msgid", "4", "x"));
}

// The profile functions of the platform (Windows) and our own store must give the same lists.
TEST(SectionKeyList, ReadsFilesThatTheStoresWrite) {
  datafiles::PortableIniStore portable(os::systemFileSystem());
  for (datafiles::IniStore* store : {&datafiles::systemIniStore(), static_cast<datafiles::IniStore*>(&portable)}) {
    testing::TempFolder folder;
    const std::string path = folder.file("回复ID.ini");
    writeRegistry(*store, path);
    EXPECT_EQ(SectionKeyList(os::systemFileSystem(), path, "msgid"), (Keys{"1", "2", "3", "4"}));
    EXPECT_EQ(SectionKeyList(os::systemFileSystem(), path, "other"), Keys{"k"});
    EXPECT_EQ(SectionKeyList(os::systemFileSystem(), path, "none"), Keys{});
  }
}

TEST(SectionKeyList, FileEndingWithoutLineBreak) {
  testing::TempFolder folder;
  const std::string path = folder.file("回复ID.ini");
  ASSERT_TRUE(os::systemFileSystem().write(path, "[msgid]\r\n1=a:b\r\n2=c:d"));
  EXPECT_EQ(SectionKeyList(os::systemFileSystem(), path, "msgid"), (Keys{"1", "2"}));
  // The profile functions append to such a file; the list follows.
  ASSERT_TRUE(datafiles::systemIniStore().write(path, "msgid", "3", "e"));
  EXPECT_EQ(SectionKeyList(os::systemFileSystem(), path, "msgid"), (Keys{"1", "2", "3"}));
}

}  // namespace
}  // namespace corvalin::monitor
