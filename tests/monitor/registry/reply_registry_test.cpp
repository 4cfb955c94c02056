// The registry's numbering: the file is the record, whatever else changes it, and the
// appended lines are the bytes a profile write would produce.
#include "monitor/registry/reply_registry.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/registry/section_key_list.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::monitor {
namespace {

class ReplyRegistryTest : public ::testing::Test {
 protected:
  std::string bytes() const {
    return os::systemFileSystem().read(folder.file(datafiles::kRegistryFile)).value_or("<missing>");
  }

  testing::TempFolder folder;
  datafiles::DataFolder data{folder.path(), datafiles::systemIniStore(), os::systemFileSystem()};
  ReplyRegistry registry;
};

TEST_F(ReplyRegistryTest, EntriesAreTheBytesOfProfileWrites) {
  // Plain values, and values the profile functions treat specially (leading space, "=", "[").
  const std::vector<std::string> values = {"a:1:1", "b:2:2", " c:3:1", "d=e:4:2", "f:5:1", "g[h:6:1", "i:7:2"};
  testing::TempFolder reference;
  datafiles::IniStore& store = datafiles::systemIniStore();
  const std::string referencePath = reference.file(datafiles::kRegistryFile);
  // The reference: the key list of the file, then a profile write of the next key.
  const auto keysOfReference = [&] {
    return static_cast<int>(SectionKeyList(os::systemFileSystem(), referencePath, "msgid").size());
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const int expected = keysOfReference() + 1;
    EXPECT_EQ(registry.add(data, value).number, expected);
    ASSERT_TRUE(store.write(referencePath, datafiles::kRegistrySection, std::to_string(expected), value));
    EXPECT_EQ(bytes(), os::systemFileSystem().read(referencePath).value_or("<reference missing>"));
    EXPECT_EQ(registry.count(data), keysOfReference());
  }
}

TEST_F(ReplyRegistryTest, ChangesByOthersAreSeen) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(registry.add(data, "t:m:1").written);
  ASSERT_TRUE(os::systemFileSystem().append(folder.file(datafiles::kRegistryFile), "4=x:y:1\r\n5=x:z:2\r\n"));
  EXPECT_EQ(registry.count(data), 5);
  EXPECT_EQ(registry.add(data, "t:n:1").number, 6);

  // Rewritten with the same size.
  const std::string rewritten = "[msgid]\r\n1=t:m:1\r\n2=t:m:1\r\n3=t:m:1\r\n4=x:y:1\r\n5=x:z:2\r\n6=t:n:1\r\n";
  ASSERT_EQ(rewritten.size(), bytes().size());
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kRegistryFile), rewritten));
  EXPECT_EQ(registry.add(data, "u:v:2").number, 7);

  // Deleted behind the registry's back: numbering starts again.
  ASSERT_TRUE(os::systemFileSystem().remove(folder.file(datafiles::kRegistryFile)));
  EXPECT_EQ(registry.count(data), 0);
  EXPECT_EQ(registry.add(data, "w:x:1").number, 1);
  EXPECT_EQ(bytes(), "[msgid]\r\n1=w:x:1\r\n");

  // Another section behind the registry's: the entry goes into the registry's section.
  ASSERT_TRUE(os::systemFileSystem().append(folder.file(datafiles::kRegistryFile), "[other]\r\nk=v\r\n"));
  EXPECT_EQ(registry.add(data, "y:z:2").number, 2);
  EXPECT_EQ(bytes(), "[msgid]\r\n1=w:x:1\r\n2=y:z:2\r\n[other]\r\nk=v\r\n");

  EXPECT_TRUE(registry.clear(data));
  EXPECT_EQ(bytes(), "<missing>");
  EXPECT_EQ(registry.add(data, "a:b:1").number, 1);
}

TEST_F(ReplyRegistryTest, EntriesAreReadBackByTheirKeyText) {
  ASSERT_TRUE(registry.add(data, "t:m:1").written);
  ASSERT_TRUE(registry.add(data, "g:n:2:extra").written);
  EXPECT_EQ(registry.entry(data, "1"), (std::vector<std::string>{"t", "m", "1"}));
  EXPECT_EQ(registry.entry(data, "2"), (std::vector<std::string>{"g", "n", "2", "extra"}));
  EXPECT_TRUE(registry.entry(data, "02").empty());
  EXPECT_TRUE(registry.entry(data, "3").empty());
}

}  // namespace
}  // namespace corvalin::monitor
