// The Linux plugin's Setting export: the console form on the process's terminal, writing
// into the data directory that Init derived from the run folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loader/plugin_library.h"
#include "os/codec.h"
#include "os/platform.h"
#include "support/temp_folder.h"

namespace corvalin::testing {
namespace {

TEST(SettingExport, RunsTheConsoleFormOnTheTerminalAndWritesTheDataDirectory) {
  std::string error;
  auto library = loader::PluginLibrary::load(executableFolder() + "/" + loader::PluginLibrary::fileName(), &error);
  ASSERT_TRUE(library) << error;
  const std::string directory = executableFolder() + "/插件数据/Corvalin/";
  removeTree(directory);

  TempFolder temp;
  const std::string input = temp.file("typed.txt");
  ASSERT_TRUE(os::systemFileSystem().write(input, os::utf8FromCp936("edit 李四\n设置\n2\nclose\n")));
  ASSERT_TRUE(std::freopen(nativePath(input).c_str(), "r", stdin));

  char name[256], description[256];
  library->exports().Init(name, description, "{}");
  library->exports().Enable();
  library->exports().Setting();
  EXPECT_EQ(os::systemFileSystem().read(directory + "主人.ini"),
            "[主人]\r\n主人=李四\r\n[设置]\r\n触发模式=主人触发\r\n");
  library->exports().Uninit();
}

}  // namespace
}  // namespace corvalin::testing
