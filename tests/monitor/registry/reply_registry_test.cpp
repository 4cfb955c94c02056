// The registry's numbering: the file is the record, whatever else changes it, and the
// appended lines are the bytes a profile write would produce.
#include "monitor/registry/reply_registry.h"

#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/registry/entry_encoding.h"
#include "monitor/registry/section_key_list.h"
#include "os/platform.h"
#include "support/faulty_file_system.h"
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
  // Plain entries, and entries whose stored form the profile functions treat specially (a
  // leading space, "=", "[", a character whose second byte is "[").
  using Parts = std::vector<std::string>;
  const std::vector<Parts> entries = {{"a", "1", "1"},   {"b", "2", "2"},  {" c", "3", "1"},
                                      {"d=e", "4", "2"}, {"f", "5", "1"},  {"g[h", "6", "1"},
                                      {"i", "7", "2"},   {"癧", "8", "2"}, {"j", "9", "1"}};
  testing::TempFolder reference;
  datafiles::IniStore& store = datafiles::systemIniStore();
  const std::string referencePath = reference.file(datafiles::kRegistryFile);
  // The reference: the key list of the file, then a profile write of the next key.
  const auto keysOfReference = [&] {
    return static_cast<int>(SectionKeyList(os::systemFileSystem(), referencePath, "msgid").size());
  };
  for (const Parts& parts : entries) {
    SCOPED_TRACE(parts[0]);
    const int expected = keysOfReference() + 1;
    EXPECT_EQ(registry.add(data, parts), expected);
    // The first entry stored encoded (" c", as "%20c") names its number outside the section.
    if (expected == 3)
      ASSERT_TRUE(store.write(referencePath, datafiles::kEncodedFromKey.section, datafiles::kEncodedFromKey.key, "3"));
    ASSERT_TRUE(store.write(referencePath, datafiles::kRegistrySection, std::to_string(expected), encodeEntry(parts)));
    EXPECT_EQ(bytes(), os::systemFileSystem().read(referencePath).value_or("<reference missing>"));
    EXPECT_EQ(registry.count(data), keysOfReference());
  }
}

TEST_F(ReplyRegistryTest, ChangesByOthersAreSeen) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(registry.add(data, {"t", "m", "1"}).has_value());
  ASSERT_TRUE(os::systemFileSystem().append(folder.file(datafiles::kRegistryFile), "4=x:y:1\r\n5=x:z:2\r\n"));
  EXPECT_EQ(registry.count(data), 5);
  EXPECT_EQ(registry.add(data, {"t", "n", "1"}), 6);

  // Rewritten with the same size.
  const std::string rewritten = "[msgid]\r\n1=t:m:1\r\n2=t:m:1\r\n3=t:m:1\r\n4=x:y:1\r\n5=x:z:2\r\n6=t:n:1\r\n";
  ASSERT_EQ(rewritten.size(), bytes().size());
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kRegistryFile), rewritten));
  EXPECT_EQ(registry.add(data, {"u", "v", "2"}), 7);

  // Deleted behind the registry's back: numbering starts again.
  ASSERT_TRUE(os::systemFileSystem().remove(folder.file(datafiles::kRegistryFile)));
  EXPECT_EQ(registry.count(data), 0);
  EXPECT_EQ(registry.add(data, {"w", "x", "1"}), 1);
  EXPECT_EQ(bytes(), "[msgid]\r\n1=w:x:1\r\n");

  // Another section behind the registry's: the entry goes into the registry's section.
  ASSERT_TRUE(os::systemFileSystem().append(folder.file(datafiles::kRegistryFile), "[other]\r\nk=v\r\n"));
  EXPECT_EQ(registry.add(data, {"y", "z", "2"}), 2);
  EXPECT_EQ(bytes(), "[msgid]\r\n1=w:x:1\r\n2=y:z:2\r\n[other]\r\nk=v\r\n");

  EXPECT_TRUE(registry.clear(data));
  EXPECT_EQ(bytes(), "<missing>");
  EXPECT_EQ(registry.add(data, {"a", "b", "1"}), 1);
}

TEST_F(ReplyRegistryTest, EntriesAreReadBackByTheirKeyText) {
  ASSERT_TRUE(registry.add(data, {"t", "m", "1"}).has_value());
  ASSERT_TRUE(registry.add(data, {"g", "n", "2", "extra"}).has_value());
  EXPECT_EQ(registry.entry(data, "1"), (std::vector<std::string>{"t", "m", "1"}));
  EXPECT_EQ(registry.entry(data, "2"), (std::vector<std::string>{"g", "n", "2", "extra"}));
  EXPECT_TRUE(registry.entry(data, "02").empty());
  EXPECT_TRUE(registry.entry(data, "3").empty());
}

// Ids holding the characters the file gives a meaning: each entry gets its own number and
// reads back exactly. Pairs that code page 936 does not define cannot read back through the
// profile functions (they become "?"), but they keep their numbers all the same.
TEST_F(ReplyRegistryTest, AnyIdGetsItsOwnNumber) {
  const std::vector<std::string> exact = {
      "g[2]", "g6:x:1", "a=b",  ":",     "[",  "]",    "=",   "%",       "%3A",     "\r",
      "\n",   "\t",     "\x01", " lead", "癧", "癩群", "中[", "[msgid]", "1=x:y:1", "a\r\n[msgid]\r\n9=b:c:2"};
  const std::vector<std::string> numberedOnly = {"\x81=", "a\x81", "\x81\r\n", "\x80["};
  int number = 0;
  for (const std::vector<std::string>* ids : {&exact, &numberedOnly}) {
    for (const std::string& id : *ids) {
      SCOPED_TRACE(id);
      const std::string odd = std::to_string(++number);
      ASSERT_EQ(registry.add(data, {id, "m" + odd, "2"}), number);
      const std::string hex = std::to_string(++number);
      ASSERT_EQ(registry.add(data, {"8F3A2C1D9E7B4A6F0C5D2E8B1A3F7C9D", "h" + hex, "1"}), number);
      EXPECT_EQ(registry.count(data), number);
    }
  }
  for (size_t i = 0; i < exact.size(); ++i) {
    SCOPED_TRACE(exact[i]);
    const std::string key = std::to_string(2 * i + 1);
    EXPECT_EQ(registry.entry(data, key), (std::vector<std::string>{exact[i], "m" + key, "2"}));
  }
  EXPECT_EQ(SectionKeyList(os::systemFileSystem(), folder.file(datafiles::kRegistryFile), "msgid").size(),
            static_cast<size_t>(number));
}

// A registry written before the encoding: its entries read as that release read them (split
// at every ":", "%" as it stands), entries added now are encoded from the number that the file
// names, and the old lines keep their bytes.
TEST_F(ReplyRegistryTest, RegistriesWrittenBeforeTheEncodingReadAsBefore) {
  using Parts = std::vector<std::string>;
  const std::string before =
      "[msgid]\r\n1=D41D8CD98F00B204E9800998ECF8427E:m1:1\r\n2=user%41x:f%3Ax:1\r\n3=grp%20two:g2:2\r\n"
      "4=a:b:c:m4:1\r\n";
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kRegistryFile), before));
  EXPECT_EQ(registry.entry(data, "1"), (Parts{"D41D8CD98F00B204E9800998ECF8427E", "m1", "1"}));
  EXPECT_EQ(registry.entry(data, "2"), (Parts{"user%41x", "f%3Ax", "1"}));
  EXPECT_EQ(registry.entry(data, "3"), (Parts{"grp%20two", "g2", "2"}));
  EXPECT_EQ(registry.entry(data, "4"), (Parts{"a", "b", "c", "m4", "1"}));

  // A plain entry is stored as before, without a number outside the section.
  EXPECT_EQ(registry.add(data, {"C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C", "m5", "2"}), 5);
  EXPECT_EQ(bytes(), before + "5=C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C:m5:2\r\n");
  // The first encoded one names its number, and from it on entries are decoded.
  EXPECT_EQ(registry.add(data, {"user%41x", "f:x", "1"}), 6);
  EXPECT_EQ(registry.add(data, {"G7", "m7", "2"}), 7);
  EXPECT_EQ(registry.add(data, {"a:b", "m8", "2"}), 8);
  EXPECT_EQ(bytes(), before +
                         "5=C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C:m5:2\r\n6=user%2541x:f%3Ax:1\r\n7=G7:m7:2\r\n"
                         "8=a%3Ab:m8:2\r\n[编码]\r\n起始编号=6\r\n");
  EXPECT_EQ(registry.entry(data, "2"), (Parts{"user%41x", "f%3Ax", "1"}));
  EXPECT_EQ(registry.entry(data, "6"), (Parts{"user%41x", "f:x", "1"}));
  EXPECT_EQ(registry.entry(data, " 8"), (Parts{"a:b", "m8", "2"}));
  EXPECT_EQ(registry.count(data), 8);

  // 删除所有ID takes the number with the file: the next registry starts plain again.
  EXPECT_TRUE(registry.clear(data));
  EXPECT_EQ(registry.add(data, {"x%41", "m1", "1"}), 1);
  EXPECT_EQ(bytes(), "[msgid]\r\n1=x%2541:m1:1\r\n[编码]\r\n起始编号=1\r\n");
  EXPECT_EQ(registry.entry(data, "1"), (Parts{"x%41", "m1", "1"}));
}

// A release before the encoding stored a "[" of an id as it came. Its key list stopped there,
// so every later forward took the same number; the count now goes on behind that line.
TEST_F(ReplyRegistryTest, ABracketInAnOldEntryNoLongerStopsTheCount) {
  const std::string before = "[msgid]\r\n1=G1:b1:2\r\n2=g[1]:b2:2\r\n3=G3:c2:2\r\n";
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kRegistryFile), before));
  EXPECT_EQ(registry.count(data), 3);
  EXPECT_EQ(registry.add(data, {"G4", "d1", "2"}), 4);
  EXPECT_EQ(registry.add(data, {"G5", "d2", "2"}), 5);
  EXPECT_EQ(bytes(), before + "4=G4:d1:2\r\n5=G5:d2:2\r\n");
  EXPECT_EQ(registry.entry(data, "2"), (std::vector<std::string>{"g[1]", "b2", "2"}));
  EXPECT_EQ(registry.entry(data, "3"), (std::vector<std::string>{"G3", "c2", "2"}));
}

// A registry that is there but cannot be read gives no number: counting it as empty would
// write over its first entry, and a number it does not hold would later go to another forward.
TEST_F(ReplyRegistryTest, AnUnreadableRegistryTakesNoEntryAndKeepsItsFile) {
  const std::string before = "[msgid]\r\n1=G1:m1:2\r\n";
  ASSERT_TRUE(os::systemFileSystem().write(folder.file(datafiles::kRegistryFile), before));
  testing::FaultyFileSystem faulty(os::systemFileSystem());
  datafiles::PortableIniStore store(faulty);
  const datafiles::DataFolder failing{folder.path(), store, faulty};
  faulty.failNth(testing::FileOperation::kRead, 1);
  EXPECT_EQ(registry.add(failing, {"G2", "m2", "2"}), std::nullopt);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(registry.add(data, {"G2", "m2", "2"}), 2);
}

}  // namespace
}  // namespace corvalin::monitor
