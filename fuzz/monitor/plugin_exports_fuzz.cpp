// The message and event exports with arbitrary bytes in every argument, against a host that
// answers every send with arbitrary text: one host session per input (Init, Enable, a few
// messages and events, Uninit), which must neither crash nor leave a thread running.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "monitor/thread_count.h"
#include "os/platform.h"
#include "shell/plugin_abi.h"
#include "support/fake_host.h"
#include "support/fuzz_check.h"
#include "support/plugin_data_folder.h"
#include "support/temp_folder.h"

using corvalin::abi::HostText;

extern "C" {
// With C linkage a changed parameter list can still link, so these declarations must be kept in
// step with the definitions by hand.
int CORVALIN_CALL Init(char*, char*, HostText);
void CORVALIN_CALL Uninit();
void CORVALIN_CALL Enable();
int CORVALIN_CALL onGroupMsg(HostText, HostText, HostText, HostText, HostText, HostText, HostText, HostText);
int CORVALIN_CALL onFriendMsg(HostText, HostText, HostText, HostText, HostText, HostText, HostText);
int CORVALIN_CALL onEventMsg(HostText, HostText, HostText, HostText, HostText, HostText, HostText);
}

namespace {

// The data folder is prepared with this id and id() hands it out again, so messages can carry the
// very id the folder was set up for.
constexpr char kMaster[] = "M1";

// Texts that reach the interesting branches; the fuzzer mixes them with its own bytes.
const std::vector<std::string> kWords = {"#设置主人",  "监控",       "回复",      "查询", "删除所有ID", "复读",
                                         "无艾特复读", " ",          "  ",        "1",    "2",          "-1",
                                         "０",         "2147483648", "999999999", ":::",  ":",          "[msgid]",
                                         "\r\n",       "=",          "\xA1\xA1",  "\x81", "\xFE\xFF"};
const std::vector<std::string> kEventTypes = {"FRIEND_ADD", "FRIEND_DEL", "GROUP_ADD_ROBOT", "GROUP_DEL_ROBOT",
                                              "INTERACTION_CREATE"};
// Bodies for all three exports, not for events alone. The endless loop would hang the run if a
// body were ever evaluated as script.
const std::vector<std::string> kEventJson = {"{\"id\":\"cb-1\"}",
                                             "{\"id\":12}",
                                             "{\"id\":null}",
                                             "{}",
                                             "[]",
                                             "\"id\"",
                                             "{\"id\":\"a\\u2400b\"}",
                                             "{\"id\":\"x\",\"id\":\"y\"}",
                                             "this.x = 1",
                                             "(function(){while(true){}})()",
                                             "{\"d\":{\"id\":\"z\"}}"};
const std::vector<std::string> kButtons = {"艾特", "测试", ""};
const std::vector<std::string> kResponses = {"",
                                             "{\"code\":22,\"message\":\"接口调用超过频率限制\"}",
                                             "{\"message\":\"ok\"}",
                                             "not json",
                                             "{",
                                             "null",
                                             "{\"message\":{\"a\":1}}",
                                             "[1,2,3]",
                                             "{\"message\":\"\\u63a5\"}"};

std::string pick(FuzzedDataProvider& input, const std::vector<std::string>& list) {
  // Both bounds are inclusive, hence size() - 1. The list must not be empty, as 0 - 1 would wrap
  // to the largest size_t. Once the input is used up the provider returns the lower bound, so the
  // first entry is picked.
  return list[input.ConsumeIntegralInRange<size_t>(0, list.size() - 1)];
}

// A text made of known words and arbitrary bytes; now and then a huge one (up to 1 MiB).
std::string text(FuzzedDataProvider& input) {
  std::string out;
  const int pieces = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < pieces; ++i)
    out += input.ConsumeBool() ? pick(input, kWords) : input.ConsumeRandomLengthString(64);
  // One value in 64 is 0, but a used-up input also draws 0, so a text during which the bytes run
  // out becomes huge too.
  if (input.ConsumeIntegralInRange(0, 63) == 0) {
    // A copy, because out grows in the loop, and never empty, because adding nothing would loop
    // forever. Whole chunks are added, so the size can pass the limit: a chunk of 3 bytes ends at
    // 1048578, not 1048576.
    const std::string chunk = out.empty() ? std::string("x") : out;
    while (out.size() < (1u << 20)) out += chunk;
  }
  return out;
}

std::string id(FuzzedDataProvider& input) {
  // The few fixed ids can recur within one session, so a later message can meet what an earlier
  // one with the same id left behind.
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return kMaster;
    case 1:
      return "G1";
    case 2:
      return "U" + std::to_string(input.ConsumeIntegralInRange(0, 3));
    default:
      return input.ConsumeRandomLengthString(40);
  }
}

// A null pointer is the empty text for the host; the fuzzer chooses between the two.
const char* maybeNull(FuzzedDataProvider& input, const std::string& s) {
  // The pointer borrows the string's buffer, so s has to outlive the call it is passed to.
  return input.ConsumeBool() ? s.c_str() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  corvalin::testing::FakeHost& host = corvalin::testing::FakeHost::instance();
  host.reset();
  const std::vector<std::string> responses = {pick(input, kResponses), input.ConsumeRandomLengthString(64)};
  // The answers are captured by copy, so the responder does not depend on this function's locals.
  host.setResponder([responses](const corvalin::testing::HostCall& call) {
    // The length of the target picks the answer: 2 % 2 gives the known response, 3 % 2 the
    // arbitrary bytes. A target thus gets the same answer throughout the session, and no input is
    // consumed here.
    return responses[call.target.size() % responses.size()];
  });

  // Static, so it is counted once, before the first Init, and serves as the baseline for all later
  // inputs. Counted after Init, it could include the plugin's own threads and hide a leak.
  static const size_t threadsBefore = corvalin::testing::processThreadCount();
  corvalin::testing::preparePluginDataFolder(kMaster);
  // Init is given no sizes, so whatever it writes has to fit into 256 bytes each.
  char name[256], description[256];
  FUZZ_CHECK(Init(name, description, host.tableText().c_str()) == 1);
  Enable();

  // An empty remainder ends the session early, since further passes would only repeat the
  // provider's default values.
  for (int message = 0; message < 8 && input.remaining_bytes() > 0; ++message) {
    // The declarators are evaluated left to right, so a saved input yields the same three ids on
    // replay.
    const std::string a = id(input), b = id(input), c = id(input);
    const std::string body = input.ConsumeIntegralInRange(0, 3) == 0 ? pick(input, kEventJson) : text(input);
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0:
        FUZZ_CHECK(onFriendMsg(nullptr, maybeNull(input, a), maybeNull(input, b), maybeNull(input, body), nullptr,
                               nullptr, nullptr) == 0);
        break;
      case 1:
        FUZZ_CHECK(onGroupMsg(nullptr, maybeNull(input, a), maybeNull(input, b), maybeNull(input, c),
                              maybeNull(input, body), nullptr, nullptr, nullptr) == 0);
        break;
      default: {
        const std::string type = input.ConsumeBool() ? pick(input, kEventTypes) : input.ConsumeRandomLengthString(20);
        const std::string button = input.ConsumeBool() ? pick(input, kButtons) : input.ConsumeRandomLengthString(8);
        const int result = onEventMsg(nullptr, maybeNull(input, type), maybeNull(input, a), maybeNull(input, b),
                                      maybeNull(input, c), maybeNull(input, button), maybeNull(input, body));
        FUZZ_CHECK(result == 0 || result == 1);
      }
    }
  }
  Uninit();
  // Uninit has ended and joined every worker and sender it started; the system may take a
  // moment to drop a joined thread from its count.
  for (int wait = 0; wait < 100 && corvalin::testing::processThreadCount() != threadsBefore; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Counted afresh after at most 100 waits of 10 ms, about a second. The test is for equality, so
  // a count below the baseline fails as well.
  FUZZ_CHECK(corvalin::testing::processThreadCount() == threadsBefore);
  return 0;
}
