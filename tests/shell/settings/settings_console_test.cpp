// The console form of the settings window, driven line by line; the bytes of 主人.ini show
// what each command wrote.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>

#include "datafiles/data_files.h"
#include "os/codec.h"
#include "os/platform.h"
#include "shell/settings_window_console.h"
#include "support/temp_folder.h"

namespace corvalin::shell {
namespace {

class SettingsConsoleTest : public ::testing::Test {
 protected:
  // Runs the form on `input` (UTF-8, as a terminal sends it); returns what it printed.
  std::string run(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    runSettingsConsole(datafiles::DataFolder(temp.path(), datafiles::systemIniStore(), os::systemFileSystem()), in,
                       out);
    return out.str();
  }
  std::optional<std::string> masterFile() const { return os::systemFileSystem().read(temp.file("主人.ini")); }

  testing::TempFolder temp;
};

TEST_F(SettingsConsoleTest, ShowsTheLabelsTheButtonAndTheItemsInOrder) {
  const std::string shown = run("");
  const std::string texts[] = {"设置主人", "设置", "触发模式", "1  所有人触发", "2  主人触发"};
  size_t at = 0;
  for (const std::string& text : texts) {
    at = shown.find(os::utf8FromCp936(text), at);
    ASSERT_NE(at, std::string::npos) << os::utf8FromCp936(text) << " in\n" << shown;
  }
  EXPECT_FALSE(masterFile()) << "opening the form writes nothing";
}

TEST_F(SettingsConsoleTest, EachCommandWritesItsKeyAtOnce) {
  struct Case {
    const char* input;  // the lines typed (cp936 here, sent to the form as UTF-8)
    const char* file;   // cp936 bytes of 主人.ini afterwards; null: no file
  };
  const Case cases[] = {
      {"set\n", "[主人]\r\n主人=\r\n"},
      {"edit 10001\nedit\nset\n", "[主人]\r\n主人=\r\n"},
      {"edit 10001\nedit \nset\n", "[主人]\r\n主人=\r\n"},
      {"edit 10001\n设置\n", "[主人]\r\n主人=10001\r\n"},
      {"edit 10001\nset\nedit 李四 2号 \nset\n", "[主人]\r\n主人=李四 2号 \r\n"},
      {"edit 10001\r\nset\r\n", "[主人]\r\n主人=10001\r\n"},
      {"2\n", "[设置]\r\n触发模式=主人触发\r\n"},
      {"2\n1\n", "[设置]\r\n触发模式=所有人触发\r\n"},
      {"edit 10001\nset\n2\n", "[主人]\r\n主人=10001\r\n[设置]\r\n触发模式=主人触发\r\n"},
      {"edit 10001\nclose\n", nullptr},
      {"edit 10001\n", nullptr},
      {"0\n3\n12\nedit10001\nset 10001\nSET\n\n", nullptr},
      {"close\nset\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::ignore = os::systemFileSystem().remove(temp.file("主人.ini"));  // the case before may have written it
    run(os::utf8FromCp936(c.input));
    if (c.file) {
      EXPECT_EQ(masterFile(), std::string(c.file));
    } else {
      EXPECT_FALSE(masterFile());
    }
  }
}

}  // namespace
}  // namespace corvalin::shell
