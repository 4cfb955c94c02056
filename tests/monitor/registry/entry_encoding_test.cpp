// The stored form of registry entries: which bytes are encoded, that every id reads back,
// and that no id can change the key count of the file it is stored in.
#include "monitor/registry/entry_encoding.h"

#include <gtest/gtest.h>

#include "monitor/registry/section_key_list.h"

namespace corvalin::monitor {
namespace {

TEST(EntryEncoding, EncodesTheBytesThatTheFileGivesAMeaning) {
  struct Case {
    const char* name;
    std::string part, stored;
  };
  const Case cases[] = {
      {"hex id", "8F3A2C1D9E7B4A6F0C5D2E8B1A3F7C9D", "8F3A2C1D9E7B4A6F0C5D2E8B1A3F7C9D"},
      {"letters, digits, signs", "aZ09-_.~!?@#$^&*()+{}|\\/\"'<>,;`", "aZ09-_.~!?@#$^&*()+{}|\\/\"'<>,;`"},
      {"colon", "g6:x:1", "g6%3Ax%3A1"},
      {"brackets", "g[2]", "g%5B2%5D"},
      {"equals sign", "a=b", "a%3Db"},
      {"percent sign", "100%41", "100%2541"},
      {"line breaks", "a\r\nb", "a%0D%0Ab"},
      {"control bytes", std::string("\0\x01\t\x1F", 4), "%00%01%09%1F"},
      {"space: only at the start", " a b ", "%20a b "},
      {"DEL and bytes from 0x80", "\x7F\x80\xFF", "\x7F\x80\xFF"},
      {"Chinese", "中文群", "中文群"},
      // 癧 and 癩 end with the bytes of "[" and "]": the character stays whole.
      {"bracket as second byte", "癧癩", "癧癩"},
      {"bracket behind a character", "中[", "中%5B"},
      // Pairs that code page 936 does not define: what the key list or the split would see
      // is encoded all the same.
      {"equals sign as second byte", "\x81=", "\x81%3D"},
      {"colon as second byte", "\x81:", "\x81%3A"},
      {"percent sign as second byte", "\x81%41", "\x81%2541"},
      {"line break as second byte", "\x81\r", "\x81%0D"},
      {"lead byte at the end", "a\x81", "a\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeEntryPart(c.part), c.stored);
    EXPECT_EQ(decodeEntryPart(c.stored), c.part);
  }
}

TEST(EntryEncoding, TextsThatNoEncodingWroteReadAsTheyAre) {
  for (const std::string text : {"%", "a%", "%4", "%4G", "%G4", "%3a", "%%", "50% off", "ab%-1"}) {
    EXPECT_EQ(decodeEntryPart(text), text) << text;
  }
  EXPECT_EQ(decodeEntryPart("%%3A%"), "%:%");
}

TEST(EntryEncoding, EntriesJoinAndSplitTheirParts) {
  EXPECT_EQ(encodeEntry({"D41D8CD98F00B204E9800998ECF8427E", "m1", "1"}), "D41D8CD98F00B204E9800998ECF8427E:m1:1");
  EXPECT_EQ(encodeEntry({"g6:x:1", "m:2", "2"}), "g6%3Ax%3A1:m%3A2:2");
  EXPECT_EQ(decodeEntry("g6%3Ax%3A1:m%3A2:2"), (std::vector<std::string>{"g6:x:1", "m:2", "2"}));
  // Entries written before the encoding, hand-edited ones included.
  EXPECT_EQ(decodeEntry("G1:m1:2"), (std::vector<std::string>{"G1", "m1", "2"}));
  EXPECT_EQ(decodeEntry("a:b:2:extra"), (std::vector<std::string>{"a", "b", "2", "extra"}));
  EXPECT_EQ(decodeEntry("two:parts"), (std::vector<std::string>{"two", "parts"}));
  EXPECT_TRUE(decodeEntry("").empty());
}

// Every id of one or two bytes (and each of them behind a character and behind "a"): it
// reads back from its stored entry, and a section of one entry per id has exactly one key
// per entry, numbered in order.
TEST(EntryEncoding, NoIdOfUpToThreeBytesChangesTheCountOrItsParts) {
  std::vector<std::string> ids;
  for (int first = 0; first < 256; ++first) {
    ids.emplace_back(1, static_cast<char>(first));
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      ids.push_back(pair);
      ids.push_back("中" + pair);
      ids.push_back("a" + pair);
    }
  }
  std::string file = "[msgid]\r\n";
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string stored = encodeEntry({ids[i], "m" + std::to_string(i), "2"});
    ASSERT_EQ(decodeEntry(stored), (std::vector<std::string>{ids[i], "m" + std::to_string(i), "2"})) << "id " << i;
    file += std::to_string(i + 1) + "=" + stored + "\r\n";
  }
  file += "[other]\r\nk=v\r\n";
  const std::vector<std::string> keys = SectionKeyListOfText(file, "msgid");
  ASSERT_EQ(keys.size(), ids.size());
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(keys[i], std::to_string(i + 1));
}

}  // namespace
}  // namespace corvalin::monitor
