// A host that ends while the plugin's workers are waiting: `exit` leaves the process with a
// session worker, a cleanup worker and retrying senders waiting and no Uninit; `unload` calls
// Uninit and unloads the plugin first. Either way the process must end at once: nothing the
// plugin runs at unload or at process exit may wait for a lock or a thread.
#include <cstdio>
#include <cstring>
#include <string>

#include "reliability/plugin_under_test.h"
#include "support/fake_host.h"

namespace {

constexpr char kMaster[] = "MASTER000111222333";

}  // namespace

int main(int argc, char** argv) {
  using namespace corvalin::testing;
  const bool unload = argc > 1 && std::strcmp(argv[1], "unload") == 0;
  const bool refusing = argc > 2 && std::strcmp(argv[2], "refusing") == 0;
  if (!preparePluginDataFolder(kMaster)) return 3;
  FakeHost::instance().setResponder([refusing](const HostCall& call) {
    return call.operation == kAnswerInteraction || !refusing ? std::string() : std::string(kRateLimitAnswer);
  });
  std::string error;
  auto plugin = loadEnabledPlugin(&error);
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  const auto& api = plugin->exports();
  api.onFriendMsg(nullptr, kMaster, "m0", "监控", nullptr, nullptr, nullptr);
  api.onGroupMsg(nullptr, "G1", "U1", "m1", "无艾特复读", nullptr, nullptr, nullptr);
  api.onEventMsg(nullptr, "INTERACTION_CREATE", "G1", kMaster, "ev", "艾特", "{\"id\":\"cb\"}");
  api.onGroupMsg(nullptr, "G1", "U1", "m2", "复读刷屏 20", nullptr, nullptr, nullptr);
  api.onGroupMsg(nullptr, "G1", "U2", "m3", "hello", nullptr, nullptr, nullptr);
  std::printf("ending (%s)\n", unload ? "after Uninit and unload" : "with the workers waiting");
  std::fflush(stdout);
  if (unload) {
    api.Uninit();
    plugin.reset();
  } else {
    // The process ends with the plugin loaded, as a host that exits without unloading it.
    static_cast<void>(plugin.release());
  }
  return 0;
}
