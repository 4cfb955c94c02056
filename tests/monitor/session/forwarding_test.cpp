// Forwarding: the framed layouts byte for byte, the registry entry written before the send.
#include <gtest/gtest.h>

#include "datafiles/data_files.h"
#include "monitor/monitor_fixture.h"

namespace corvalin::monitor {
namespace {

using testing::groupSend;
using testing::HostCall;
using testing::privateSend;

const std::string kRule = "───────────────";

class ForwardingTest : public MonitorTest {
 protected:
  ForwardingTest() { bindMaster(); }
};

TEST_F(ForwardingTest, OneToOneAndGroupLayoutsIntoAGroupSession) {
  groupMessage("SESSIONGROUP", kMaster, "open", "监控");
  takeCalls();
  privateMessage("USER0000111122223333", "p1", "你好 world");
  groupMessage("GROUP000111222333444", "MEMBER0001112223334", "g1", "line1\r\nline2");
  EXPECT_EQ(takeCalls(),
            (std::vector<HostCall>{
                groupSend("SESSIONGROUP",
                          kRule + "\r\n┃收到好友消息\r\n" + kRule + "\r\n┃消息触发者：┃USER00001...\r\n" + kRule +
                              "\r\n┃消息内容：你好 world\r\n" + kRule + "\r\n┃可用「回复1  xxx」来回复\r\n" + kRule,
                          "open"),
                groupSend("SESSIONGROUP",
                          kRule + "\r\n┃收到群聊消息\r\n" + kRule + "\r\n┃消息来源：\r\n┃GROUP0001...\r\n" +
                              "┃消息触发者：┃MEMBER00...\r\n" + kRule + "\r\n┃消息内容：line1\r\nline2\r\n" + kRule +
                              "\r\n┃可用「回复2  xxx」来回复\r\n" + kRule,
                          "open"),
            }));
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile),
            "[msgid]\r\n1=USER0000111122223333:p1:1\r\n2=GROUP000111222333444:g1:2\r\n");
}

TEST_F(ForwardingTest, ShortIdsShowOnlyTheBarAndTheDots) {
  privateMessage(kMaster, "open", "监控");
  takeCalls();
  groupMessage("12345678901", "1234567890", "g1", "x");
  const std::vector<HostCall> calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0],
            privateSend(kMaster,
                        kRule + "\r\n┃收到群聊消息\r\n" + kRule + "\r\n┃消息来源：\r\n┃...\r\n┃消息触发者：┃...\r\n" +
                            kRule + "\r\n┃消息内容：x\r\n" + kRule + "\r\n┃可用「回复1  xxx」来回复\r\n" + kRule,
                        "open"));
  // A group message into a one-to-one session keeps its group kind.
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "[msgid]\r\n1=12345678901:g1:2\r\n");
}

TEST_F(ForwardingTest, NumberingRestartsAtOneAfterDeletion) {
  privateMessage(kMaster, "open", "监控");
  for (const char* id : {"a", "b", "c"}) privateMessage("USER0000111122223333", id, "x");
  privateMessage(kMaster, "del", "删除所有ID");
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "<missing>");
  takeCalls();
  privateMessage("USER0000111122223333", "d", "x");
  const std::vector<HostCall> calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].text.find("┃可用「回复1  xxx」来回复"), std::string::npos);
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "[msgid]\r\n1=USER0000111122223333:d:1\r\n");
}

TEST_F(ForwardingTest, NumberFollowsTheKeysAlreadyInTheRegistry) {
  writeFile(datafiles::kRegistryFile, "[msgid]\r\n1=a:b:1\r\n2=c:d:2\r\n[other]\r\nx=y\r\n");
  privateMessage(kMaster, "open", "监控");
  takeCalls();
  groupMessage("G", "U", "g9", "x");
  const std::vector<HostCall> calls = takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].text.find("┃可用「回复3  xxx」来回复"), std::string::npos);
  EXPECT_EQ(fileBytes(datafiles::kRegistryFile), "[msgid]\r\n1=a:b:1\r\n2=c:d:2\r\n3=G:g9:2\r\n[other]\r\nx=y\r\n");
}

}  // namespace
}  // namespace corvalin::monitor
