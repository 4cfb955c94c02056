// 帮助 and the operators' guide show one table: the guide's rows are held to the one that
// the plugin answers with.
#include "monitor/commands/command_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/codec.h"
#include "os/platform.h"

namespace corvalin::monitor {
namespace {

using Row = std::vector<std::string>;

// The guide's command table (UTF-8): the rows under the header "指令  谁可以用  作用" up to the
// first empty line, each cut into its columns at runs of two or more spaces, in code page 936.
std::vector<Row> guideTable(const std::string& guide) {
  std::vector<Row> rows;
  bool inTable = false;
  size_t start = 0;
  while (start < guide.size()) {
    size_t end = guide.find('\n', start);
    if (end == std::string::npos) end = guide.size();
    std::string line = guide.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Row columns;
    for (size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
      const size_t gap = line.find("  ", at);
      columns.push_back(os::cp936FromUtf8(line.substr(at, gap == std::string::npos ? gap : gap - at)));
      at = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    }
    if (!inTable) {
      inTable = columns == Row{"指令", "谁可以用", "作用"};
      continue;
    }
    if (columns.empty()) break;
    rows.push_back(columns);
  }
  return rows;
}

TEST(CommandHelp, TheGuideShowsTheTableThatTheMasterGets) {
  const std::string path = std::string(CORVALIN_PACKAGING_DIR) + os::kPathSeparator + "使用说明.txt";
  const std::optional<std::string> guide = os::systemFileSystem().read(path);
  ASSERT_TRUE(guide) << "cannot read " << path;
  const std::vector<Row> rows = guideTable(*guide);
  std::vector<Row> help;
  for (const CommandHelp& line : commandHelp()) help.push_back({line.command, line.who, line.what});
  EXPECT_EQ(rows, help);

  std::string expected = "───────────────\r\n┃指令一览\r\n───────────────\r\n┃指令｜谁可以用｜作用";
  for (const Row& row : rows) expected += "\r\n┃" + row[0] + "｜" + row[1] + "｜" + row[2];
  EXPECT_EQ(helpText(), expected + "\r\n───────────────");
}

}  // namespace
}  // namespace corvalin::monitor
