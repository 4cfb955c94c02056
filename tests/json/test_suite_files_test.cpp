// The public JSON test suite: every file parses without a crash, a hang or a leak, and every file
// that must be accepted round-trips through the wide writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "json/json_object.h"
#include "os/codec.h"

namespace corvalin::json {
namespace {

std::vector<std::filesystem::path> suiteFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(CORVALIN_JSON_TEST_SUITE_DIR, error)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  return files;
}

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TestSuiteFiles, EveryFileParsesAndEveryAcceptedFileRoundTrips) {
  const auto files = suiteFiles();
  if (files.empty()) GTEST_SKIP() << "no test suite files in " << CORVALIN_JSON_TEST_SUITE_DIR;
  int accepted = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const std::u16string text = os::wideFromUtf8(contentOf(file));
    for (bool decode : {false, true}) {
      JsonObject doc;
      const bool ok = static_cast<bool>(doc.parseW(text, decode));
      const std::u16string written = doc.toTextW();
      JsonObject narrow;
      const bool narrowOk = static_cast<bool>(narrow.parse(os::fromWide(text), decode));
      narrow.toText({}, true);
      JsonObject fragment;
      ASSERT_TRUE(fragment.reset());
      // A fragment merges or not, by the fragment rules; either way nothing breaks.
      static_cast<void>(fragment.mergeTextW(u"", text, decode, true));
      // Decoded \u0000 escapes put NULs into the text, which ends a wide text: only the default
      // reading round-trips every file.
      if (name[0] != 'y' || decode) continue;
      EXPECT_TRUE(ok) << name;
      EXPECT_TRUE(narrowOk) << name;  // characters the code page lacks only ever stand in strings
      JsonObject again;
      EXPECT_TRUE(again.parseW(written, decode)) << name;
      EXPECT_EQ(again.toTextW(), written) << name;
      ++accepted;
    }
  }
  EXPECT_EQ(accepted, 95);
}

}  // namespace
}  // namespace corvalin::json
