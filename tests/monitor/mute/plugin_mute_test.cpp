// The real plugin (libcorvalin.so with the portable store, or Corvalin.dll under Wine with
// the profile functions), loaded as a host loads it: 屏蔽.ini byte for byte after each step
// of muting and unmuting, and a mute that outlives Uninit and the next load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "os/platform.h"
#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace corvalin::testing {
namespace {

constexpr char kMaster[] = "8F3A2C1D9E7B4A6F0C5D2E8B1A3F7C9D";
constexpr char kGroup[] = "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C";
constexpr char kOtherGroup[] = "B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E6";
constexpr char kMember[] = "A9B8C7D6E5F40312ABCDEF0123456789";
constexpr char kFriend[] = "D41D8CD98F00B204E9800998ECF8427E";

class PluginMuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHost::instance().reset();
    ASSERT_TRUE(preparePluginDataFolder(kMaster));
    load();
  }
  void TearDown() override {
    if (plugin_) plugin_->exports().Uninit();
    plugin_.reset();
    removeTree(pluginDataFolder());
  }
  void load() {
    std::string error;
    plugin_ = loadEnabledPlugin(&error);
    ASSERT_TRUE(plugin_) << error;
  }
  void restart() {
    plugin_->exports().Uninit();
    plugin_.reset();
    load();
  }

  // What the host received for one message.
  std::vector<HostCall> master(const std::string& text) {
    FakeHost::instance().reset();
    plugin_->exports().onFriendMsg(nullptr, kMaster, "mm", text.c_str(), nullptr, nullptr, nullptr);
    return FakeHost::instance().calls();
  }
  std::vector<HostCall> group(const char* groupId, const std::string& text) {
    FakeHost::instance().reset();
    plugin_->exports().onGroupMsg(nullptr, groupId, kMember, "gm", text.c_str(), nullptr, nullptr, nullptr);
    return FakeHost::instance().calls();
  }
  std::vector<HostCall> friendMessage(const std::string& text) {
    FakeHost::instance().reset();
    plugin_->exports().onFriendMsg(nullptr, kFriend, "fm", text.c_str(), nullptr, nullptr, nullptr);
    return FakeHost::instance().calls();
  }
  static std::vector<HostCall> answer(const std::string& text) { return {privateSend(kMaster, text, "mm")}; }
  static std::string muteFile() {
    return os::systemFileSystem().read(pluginDataFolder() + "屏蔽.ini").value_or("<missing>");
  }

  std::unique_ptr<loader::PluginLibrary> plugin_;
};

TEST_F(PluginMuteTest, TheFileAfterEachStepAndAfterARestart) {
  ASSERT_EQ(master("监控"), answer("开始"));
  ASSERT_EQ(group(kGroup, "一").size(), 1u);
  ASSERT_EQ(friendMessage("二").size(), 1u);
  ASSERT_EQ(group(kOtherGroup, "三").size(), 1u);

  EXPECT_EQ(master("屏蔽1"), answer("已屏蔽群聊：┃C7D2E9A4B1F35E8D6A0C2..."));
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n");
  EXPECT_EQ(master("屏蔽2"), answer("已屏蔽好友：┃D41D8CD98F00B204E9800..."));
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kFriend + "=1\r\n");
  EXPECT_EQ(master("屏蔽3"), answer("已屏蔽群聊：┃B1C2D3E4F5A6B7C8D9E0F..."));
  const std::string all = std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kFriend + "=1\r\n" + kOtherGroup + "=2\r\n";
  EXPECT_EQ(muteFile(), all);
  EXPECT_EQ(master("屏蔽1"), answer("已在屏蔽列表中"));
  EXPECT_EQ(muteFile(), all);
  EXPECT_EQ(group(kGroup, "不转发"), std::vector<HostCall>{});
  EXPECT_EQ(friendMessage("也不转发"), std::vector<HostCall>{});

  EXPECT_EQ(master("解除屏蔽2"), answer("已解除屏蔽好友：┃D41D8CD98F00B204E9800..."));
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kOtherGroup + "=2\r\n");
  EXPECT_EQ(friendMessage("转发了").size(), 1u);
  EXPECT_EQ(master("删除所有ID"), answer("删除成功"));
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kOtherGroup + "=2\r\n");

  restart();
  EXPECT_EQ(muteFile(), std::string("[屏蔽]\r\n") + kGroup + "=2\r\n" + kOtherGroup + "=2\r\n");
  ASSERT_EQ(master("监控"), answer("开始"));
  EXPECT_EQ(group(kGroup, "重启以后"), std::vector<HostCall>{});
  EXPECT_EQ(master("屏蔽列表"),
            answer("屏蔽列表：\r\n1. 群聊 ┃C7D2E9A4B1F35E8D6A0C2...\r\n2. 群聊 ┃B1C2D3E4F5A6B7C8D9E0F..."));
  EXPECT_EQ(master("解除屏蔽1"), answer("已解除屏蔽群聊：┃C7D2E9A4B1F35E8D6A0C2..."));
  EXPECT_EQ(master("解除屏蔽1"), answer("已解除屏蔽群聊：┃B1C2D3E4F5A6B7C8D9E0F..."));
  EXPECT_EQ(muteFile(), "[屏蔽]\r\n");
  EXPECT_EQ(master("屏蔽列表"), answer("屏蔽列表为空"));
  EXPECT_EQ(group(kGroup, "又转发了").size(), 1u);
}

// A file edited by hand: junk lines, another case, a duplicate; when a key goes, every other
// line keeps its bytes.
TEST_F(PluginMuteTest, AHandEditedFile) {
  ASSERT_TRUE(os::systemFileSystem().write(pluginDataFolder() + "屏蔽.ini",
                                           "; 手写的\n[屏蔽]\nc7d2e9a4b1f35e8d6a0c2b4f9e7d1a3c = 2\n垃圾\n"
                                           "C7D2E9A4B1F35E8D6A0C2B4F9E7D1A3C=1\n" +
                                               std::string(kFriend) + "=3\n"));
  ASSERT_EQ(master("监控"), answer("开始"));
  EXPECT_EQ(group(kGroup, "不转发"), std::vector<HostCall>{});
  EXPECT_EQ(friendMessage("转发").size(), 1u);
  EXPECT_EQ(master("屏蔽列表"), answer("屏蔽列表：\r\n1. 群聊 ┃c7d2e9a4b1f35e8d6a0c2..."));
  EXPECT_EQ(master("解除屏蔽1"), answer("已解除屏蔽群聊：┃c7d2e9a4b1f35e8d6a0c2..."));
  EXPECT_EQ(muteFile(), std::string("; 手写的\n[屏蔽]\n垃圾\n") + kFriend + "=3\n");
  EXPECT_EQ(group(kGroup, "转发").size(), 1u);
}

// Ids that a key cannot carry as they stand ("=", a space at the start, "%"): muted, listed,
// silenced and unmuted like any other, their keys encoded in the file.
TEST_F(PluginMuteTest, IdsWithTheFilesOwnCharacters) {
  const std::string groupId = "grp=1", friendId = " lead", oddGroup = "g%41[1]";
  ASSERT_EQ(master("监控"), answer("开始"));
  ASSERT_EQ(group(groupId.c_str(), "一").size(), 1u);
  FakeHost::instance().reset();
  plugin_->exports().onFriendMsg(nullptr, friendId.c_str(), "fm", "二", nullptr, nullptr, nullptr);
  ASSERT_EQ(FakeHost::instance().calls().size(), 1u);
  ASSERT_EQ(group(oddGroup.c_str(), "三").size(), 1u);

  EXPECT_EQ(master("屏蔽1"), answer("已屏蔽群聊：┃..."));
  EXPECT_EQ(master("屏蔽2"), answer("已屏蔽好友：┃..."));
  EXPECT_EQ(master("屏蔽3"), answer("已屏蔽群聊：┃..."));
  EXPECT_EQ(master("屏蔽1"), answer("已在屏蔽列表中"));
  EXPECT_EQ(muteFile(), "[屏蔽]\r\ngrp%3D1=2\r\n%20lead=1\r\ng%2541%5B1%5D=2\r\n");
  EXPECT_EQ(group(groupId.c_str(), "不转发"), std::vector<HostCall>{});
  EXPECT_EQ(group(oddGroup.c_str(), "不转发"), std::vector<HostCall>{});
  FakeHost::instance().reset();
  plugin_->exports().onFriendMsg(nullptr, friendId.c_str(), "fm", "不转发", nullptr, nullptr, nullptr);
  EXPECT_EQ(FakeHost::instance().calls(), std::vector<HostCall>{});
  EXPECT_EQ(group("grp", "转发").size(), 1u);

  EXPECT_EQ(master("解除屏蔽1"), answer("已解除屏蔽群聊：┃..."));
  EXPECT_EQ(muteFile(), "[屏蔽]\r\n%20lead=1\r\ng%2541%5B1%5D=2\r\n");
  EXPECT_EQ(group(groupId.c_str(), "又转发了").size(), 1u);
}

// A position beyond the list is none, however large: the number does not wrap round to 1.
TEST_F(PluginMuteTest, APositionBeyondTheListIsNone) {
  ASSERT_EQ(master("监控"), answer("开始"));
  ASSERT_EQ(group(kGroup, "一").size(), 1u);
  ASSERT_EQ(master("屏蔽1"), answer("已屏蔽群聊：┃C7D2E9A4B1F35E8D6A0C2..."));
  const std::string before = muteFile();
  for (const char* text :
       {"解除屏蔽2", "解除屏蔽4294967297", "解除屏蔽4294967296", "解除屏蔽99999999999999999999", "解除屏蔽-4294967295"})
    EXPECT_EQ(master(text), answer("序号不存在，请重新输入")) << text;
  EXPECT_EQ(muteFile(), before);
  EXPECT_EQ(group(kGroup, "不转发"), std::vector<HostCall>{});
}

// A 屏蔽.ini of 10,000 lines, once of as many ids and once of one id over and over: the first
// forward after the file appears reads it whole, 解除屏蔽 rewrites it once. The budgets: 100 ms
// for that forward natively, 500 ms under Wine, 1 s for 解除屏蔽.
TEST_F(PluginMuteTest, TenThousandLines) {
  using Clock = std::chrono::steady_clock;
  const auto milliseconds = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  ASSERT_EQ(master("监控"), answer("开始"));
  for (const bool duplicates : {false, true}) {
    std::string file = "[屏蔽]\r\n";
    for (int i = 0; i < 10000; ++i)
      file += (duplicates ? std::string(kOtherGroup) : "G" + std::to_string(1000000 + i)) + "=2\r\n";
    ASSERT_TRUE(os::systemFileSystem().write(pluginDataFolder() + "屏蔽.ini", file));
    const auto start = Clock::now();
    ASSERT_EQ(group(kGroup, "第一条").size(), 1u);
    const double forward = milliseconds(Clock::now() - start);
    EXPECT_EQ(group(duplicates ? kOtherGroup : "G1009999", "不转发"), std::vector<HostCall>{});
    const auto unmuteStart = Clock::now();
    ASSERT_EQ(master("解除屏蔽1").size(), 1u);
    const double unmute = milliseconds(Clock::now() - unmuteStart);
    EXPECT_EQ(group(duplicates ? kOtherGroup : "G1000000", "转发").size(), 1u);
    if (duplicates) EXPECT_EQ(muteFile(), "[屏蔽]\r\n");
    std::printf("%s: first forward after the file appeared %.1f ms, unmuting %.1f ms\n",
                duplicates ? "10,000 duplicates" : "10,000 ids", forward, unmute);
#ifdef CORVALIN_FIRST_FORWARD_BUDGET_MS
    EXPECT_LT(forward, CORVALIN_FIRST_FORWARD_BUDGET_MS);
    EXPECT_LT(unmute, 1000.0);
#endif
  }
}

}  // namespace
}  // namespace corvalin::testing
