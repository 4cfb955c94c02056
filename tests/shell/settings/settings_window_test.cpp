// The real plugin's settings window under Wine: a host thread calls Init and Setting as the
// host would, this thread finds the window, checks it and works its controls; the bytes of
// 主人.ini show what each step wrote.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "loader/plugin_library.h"
#include "os/platform.h"
#include "shell/settings/window_driver.h"
#include "support/temp_folder.h"

namespace corvalin::testing {
namespace {

using namespace std::chrono_literals;

// These are upper bounds, not pauses: each wait ends as soon as the awaited event happens, so a
// long limit costs time only when something hangs.
constexpr auto kWindowAppears = 10s;
constexpr auto kSettingReturns = 10s;

const std::string& dataDirectory() {
  static const std::string directory = executableFolder() + "\\插件数据\\Corvalin\\";
  return directory;
}
std::string masterFilePath() { return dataDirectory() + "主人.ini"; }
std::optional<std::string> masterFile() { return os::systemFileSystem().read(masterFilePath()); }

struct Control {
  const char16_t* className;
  const char16_t* text;
  Placement at;
};

// 标签1, 编辑框1, 按钮1, 标签2, 组合框1.
const Control kControls[] = {
    {u"Static", u"设置主人", {16, 8, 80, 24}}, {u"Edit", u"", {16, 40, 344, 48}},
    {u"Button", u"设置", {376, 48, 80, 32}},   {u"Static", u"触发模式", {16, 96, 80, 24}},
    {u"ComboBox", u"", {16, 128, 112, 20}},
};
// These index both kControls and controls_, so their order must stay that of kControls and of the
// z-order in which childrenOf lists the window's children.
enum { kLabel1, kEdit1, kButton1, kLabel2, kCombo1 };

// The plugin and the host thread are shared by the whole suite, while setting_, window_ and
// controls_ belong to one showing of the window. A test may call open() and close() several times,
// but in pairs, since open() overwrites all three.
class SettingsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // The raw static pointer takes over ownership here; TearDownTestSuite deletes it.
    library_ =
        loader::PluginLibrary::load(executableFolder() + "\\" + loader::PluginLibrary::fileName(), &error).release();
    ASSERT_TRUE(library_) << error;
    host_ = new HostThread;
    auto started = host_->run([] {
      static char name[256], description[256];
      library_->exports().Init(name, description, "{}");
    });
    // Init has to finish before a test queues Setting, and an exception it threw is rethrown here.
    finishWithin(started, kSettingReturns, "Init");
  }

  static void TearDownTestSuite() {
    // The host thread goes first: its destructor joins, so no task can still be running plugin
    // code when the library is deleted. Both pointers may be null if loading failed, and deleting
    // null does nothing.
    delete host_;
    delete library_;
    host_ = nullptr;
    library_ = nullptr;
  }

  void SetUp() override {
    // After a failed load library_ is null; stopping here keeps the test body from dereferencing
    // it.
    ASSERT_TRUE(library_);
    // One test removes this folder, so it is made again before each test, whatever the order they
    // run in.
    ASSERT_TRUE(os::systemFileSystem().makeFolders(dataDirectory()));
    std::ignore = os::systemFileSystem().remove(masterFilePath());  // left by an earlier test, or not
  }

  // Calls Setting on the host thread and waits for its window; Setting must still be running.
  void open() {
    // Setting returns only once its window is closed, so it runs on the host thread and its future
    // is kept for close().
    setting_ = host_->run([] { library_->exports().Setting(); });
    window_ = waitForWindowOf(host_->id(), kWindowAppears);
    if (!window_) {
      // If Setting did return, this rethrows what it threw; if it still runs with no window, the
      // whole program ends here, because nothing could close it.
      finishWithin(setting_, kSettingReturns, "Setting without a window");
      FAIL() << "Setting returned without showing a window";
    }
    controls_ = childrenOf(window_);
    ASSERT_EQ(controls_.size(), std::size(kControls));
    // A wait of zero only polls: timeout means the call has not finished.
    EXPECT_EQ(setting_.wait_for(0s), std::future_status::timeout) << "Setting returned while its window is open";
  }

  // Closes the window with its close box; Setting must then return.
  void close() {
    // The close request is only posted, so the wait on the next line is what makes sure that it
    // was handled.
    closeWindow(window_);
    finishWithin(setting_, kSettingReturns, "Setting after its window was closed");
    // This stops TearDown from closing again; the future was consumed by get() and must not be
    // waited on twice.
    window_ = nullptr;
    EXPECT_FALSE(IsWindow(controls_[kEdit1])) << "the window outlives Setting";
  }

  // A failed assertion leaves the window open; it must not keep the host thread.
  void TearDown() override {
    if (window_) close();
  }

  HWND control(int which) const { return controls_[which]; }

  static inline loader::PluginLibrary* library_ = nullptr;
  static inline HostThread* host_ = nullptr;
  std::future<void> setting_;
  HWND window_ = nullptr;
  std::vector<HWND> controls_;
};

TEST_F(SettingsWindowTest, ShowsTheFiveControlsAtTheirPlacesAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(ownerOf(window_), nullptr);
  EXPECT_EQ(GetParent(window_), nullptr);
  // A window without a parent is measured in screen coordinates, with its frame included; the
  // controls below are measured in the client area.
  EXPECT_EQ(placementOf(window_), (Placement{50, 50, 504, 321}));
  EXPECT_EQ(textOf(window_), u"");
  for (size_t i = 0; i < std::size(kControls); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(classOf(control(i)), kControls[i].className);
    EXPECT_EQ(textOf(control(i)), kControls[i].text);
    EXPECT_EQ(placementOf(control(i)), kControls[i].at);
    EXPECT_TRUE(IsWindowVisible(control(i)));
  }
  EXPECT_EQ(itemsOf(control(kCombo1)), (std::vector<std::u16string>{u"所有人触发", u"主人触发"}));
  EXPECT_EQ(selectionOf(control(kCombo1)), CB_ERR);
  close();
  // Checked after close(), so that opening and closing are both shown to write nothing.
  EXPECT_FALSE(masterFile());
}

TEST_F(SettingsWindowTest, TheButtonWritesTheEditBoxExactlyAsTyped) {
  ASSERT_NO_FATAL_FAILURE(open());
  // A click on the empty box still writes the key, with nothing after the equals sign.
  click(control(kButton1));
  EXPECT_EQ(masterFile(), "[主人]\r\n主人=\r\n");

  typeInto(control(kEdit1), u"10001");
  EXPECT_EQ(masterFile(), "[主人]\r\n主人=\r\n") << "typing alone writes nothing";
  click(control(kButton1));
  EXPECT_EQ(masterFile(), "[主人]\r\n主人=10001\r\n");

  // typeInto appends, so without this the box would hold 10001 followed by the new text.
  clearEdit(control(kEdit1));
  typeInto(control(kEdit1), u"李四 2号 ");
  EXPECT_EQ(textOf(control(kEdit1)), u"李四 2号 ");
  click(control(kButton1));
  EXPECT_EQ(masterFile(), "[主人]\r\n主人=李四 2号 \r\n");
  EXPECT_EQ(textOf(control(kEdit1)), u"李四 2号 ") << "the window stays as it was";

  // The box now ends in 3 but the file does not, which tells a save on closing apart from the
  // earlier click.
  typeInto(control(kEdit1), u"3");
  close();
  EXPECT_EQ(masterFile(), "[主人]\r\n主人=李四 2号 \r\n") << "closing without a click writes nothing";
}

TEST_F(SettingsWindowTest, ChoosingAnItemWritesAtOnceAndReopeningTakesNothingFromTheFile) {
  ASSERT_NO_FATAL_FAILURE(open());
  // With nothing selected this presses Home and then Down, passing item 0 on the way; the file is
  // checked only after the last key.
  chooseItem(control(kCombo1), 1);
  EXPECT_EQ(textOf(control(kCombo1)), u"主人触发");
  EXPECT_EQ(masterFile(), "[设置]\r\n触发模式=主人触发\r\n");
  chooseItem(control(kCombo1), 0);
  EXPECT_EQ(masterFile(), "[设置]\r\n触发模式=所有人触发\r\n");
  // This leaves a value in the file that the reopened window would show if it read the file.
  chooseItem(control(kCombo1), 1);
  EXPECT_EQ(masterFile(), "[设置]\r\n触发模式=主人触发\r\n");
  typeInto(control(kEdit1), u"10001");
  close();

  ASSERT_NO_FATAL_FAILURE(open());
  EXPECT_EQ(selectionOf(control(kCombo1)), CB_ERR);
  EXPECT_EQ(textOf(control(kCombo1)), u"");
  EXPECT_EQ(textOf(control(kEdit1)), u"");
  typeInto(control(kEdit1), u"20002");
  close();
  EXPECT_EQ(masterFile(), "[设置]\r\n触发模式=主人触发\r\n");
}

TEST_F(SettingsWindowTest, AFailedWriteLeavesTheWindowOpenAndUnchanged) {
  // This undoes the folder made in SetUp, so that both writes below have nowhere to go.
  removeTree(dataDirectory());
  ASSERT_NO_FATAL_FAILURE(open());
  typeInto(control(kEdit1), u"10001");
  click(control(kButton1));
  chooseItem(control(kCombo1), 1);
  EXPECT_FALSE(masterFile());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(textOf(control(kEdit1)), u"10001");
  EXPECT_EQ(selectionOf(control(kCombo1)), 1);
  close();
}

}  // namespace
}  // namespace corvalin::testing
