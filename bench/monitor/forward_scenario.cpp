#include "forward_scenario.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "gateway/host_abi.h"
#include "os/codec.h"
#include "os/platform.h"

namespace corvalin::bench {

namespace {

using Word = gateway::HostWord;

constexpr char kMasterId[] = "MASTER000111222333";
constexpr char kGroup[] = "GROUP000111222333444";
constexpr char kSender[] = "USER0000111122223333";
constexpr char kAppendPeerFile[] = "append-peer.ini";

std::atomic<long> sendCount{0};
// A waiter for a number of sends learns of it from the send that reaches it.
std::atomic<long> awaitedCount{-1};
std::mutex awaitedMutex;
std::condition_variable awaitedReached;

// The host's send: looks at the text it was given, as a host would, and answers nothing.
Word CORVALIN_HOST_CALL hostSend(Word, Word content, Word, Word) {
  if (reinterpret_cast<const char*>(content)[0] == '\0') return 0;
  if (sendCount.fetch_add(1) + 1 == awaitedCount.load()) {
    std::lock_guard lock(awaitedMutex);
    awaitedReached.notify_all();
  }
  return 0;
}

std::string messageId(long number) { return std::string("m").append(std::to_string(number)); }

// A registry line as the forward of message `number` writes it under `key`.
std::string registryLine(int key, long number) {
  return std::to_string(key) + "=" + kGroup + ":" + messageId(number) + ":2\r\n";
}

std::string registryOfSize(int size) {
  std::string bytes = "[msgid]\r\n";
  for (int key = 1; key <= size; ++key) bytes += registryLine(key, key);
  return bytes;
}

std::string dataDirectory() {
  const std::string sep = os::kPathSeparator;
  return os::systemFileSystem().executableFolder() + sep + "插件数据" + sep + "Corvalin" + sep;
}

// The system's own append, as bare as it gets: open at the end, write, close. The path is
// the system's: UTF-8 natively, the code page's bytes on Windows.
bool systemAppend(const std::string& path, const std::string& bytes) {
#ifdef _WIN32
  const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  return CloseHandle(file) && ok;
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
#endif
}

std::string systemPath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  return os::utf8FromCp936(path);
#endif
}

void removeDataDirectory() {
  std::error_code ec;
#ifdef _WIN32
  std::filesystem::remove_all(std::filesystem::path(os::toWide(dataDirectory())), ec);
#else
  std::filesystem::remove_all(std::filesystem::path(os::utf8FromCp936(dataDirectory())), ec);
#endif
}

}  // namespace

std::unique_ptr<ForwardScenario> ForwardScenario::start(std::string* error) {
  removeDataDirectory();
  if (!os::systemFileSystem().makeFolders(dataDirectory()) ||
      !os::systemFileSystem().write(dataDirectory() + "主人.ini",
                                    std::string("[主人]\r\n主人=") + kMasterId + "\r\n")) {
    *error = "cannot write the plugin's data folder";
    return nullptr;
  }
  auto plugin = loader::PluginLibrary::load(
      os::systemFileSystem().executableFolder() + os::kPathSeparator + loader::PluginLibrary::fileName(), error);
  if (!plugin) return nullptr;
  const std::string send = std::to_string(reinterpret_cast<Word>(&hostSend));
  const std::string table = "{\"发送单聊消息\":" + send + ",\"发送群消息\":" + send + "}";
  char name[256];
  char description[256];
  if (plugin->exports().Init(name, description, table.c_str()) != 1) {
    *error = "the plugin did not load the host function table";
    return nullptr;
  }
  plugin->exports().Enable();
  plugin->exports().onFriendMsg(nullptr, kMasterId, "open", "监控", nullptr, nullptr, nullptr);
  if (!os::systemFileSystem().exists(dataDirectory() + "config.ini")) {
    *error = "the session did not open";
    return nullptr;
  }
  return std::unique_ptr<ForwardScenario>(new ForwardScenario(std::move(plugin)));
}

ForwardScenario::~ForwardScenario() {
  plugin_->exports().Uninit();
  plugin_.reset();
  removeDataDirectory();
}

void ForwardScenario::resetRegistry(int size) {
  if (!os::systemFileSystem().write(dataDirectory() + "回复ID.ini", registryOfSize(size))) std::abort();
}

void ForwardScenario::resetAppendPeer(int size) {
  if (!os::systemFileSystem().write(dataDirectory() + kAppendPeerFile, registryOfSize(size))) std::abort();
  appendPeerKeys_ = size;
  appendPeerPath_ = systemPath(dataDirectory() + kAppendPeerFile);
}

void ForwardScenario::appendOnce() {
  ++appendPeerKeys_;
  const std::string line = registryLine(appendPeerKeys_, next_.fetch_add(1, std::memory_order_relaxed));
  if (!systemAppend(appendPeerPath_, line)) std::abort();
}

void ForwardScenario::setMutedGroups(int count) {
  const std::string path = dataDirectory() + "屏蔽.ini";
  if (count == 0) {
    if (os::systemFileSystem().exists(path) && !os::systemFileSystem().remove(path)) std::abort();
    return;
  }
  std::string bytes = "[屏蔽]\r\n";
  for (int i = 0; i < count; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "MUTED%027d", i);
    bytes += std::string(id) + "=2\r\n";
  }
  if (!os::systemFileSystem().write(path, bytes)) std::abort();
}

void ForwardScenario::forwardOnce() {
  const std::string id = messageId(next_.fetch_add(1, std::memory_order_relaxed));
  plugin_->exports().onGroupMsg(nullptr, kGroup, kSender, id.c_str(), "一条普通的群消息 hello", nullptr, nullptr,
                                nullptr);
}

long ForwardScenario::sends() { return sendCount.load(); }

bool ForwardScenario::awaitSends(long count, std::chrono::seconds timeout) {
  std::unique_lock lock(awaitedMutex);
  awaitedCount.store(count);
  const bool reached = awaitedReached.wait_for(lock, timeout, [&] { return sendCount.load() >= count; });
  awaitedCount.store(-1);
  return reached;
}

void printForwardFigures(const std::map<int, double>& forwardUs, const std::map<int, double>& firstForwardUs) {
  for (const auto& [size, us] : forwardUs) std::printf("figure forward_time_us registry_%d %.2f\n", size, us);
  for (const auto& [size, us] : firstForwardUs)
    std::printf("figure first_forward_time_us registry_%d %.2f\n", size, us);
  const auto smallest = forwardUs.find(10);
  const auto largest = forwardUs.find(100000);
  if (smallest != forwardUs.end() && largest != forwardUs.end())
    std::printf("ratio forward_time registry_100000 size100000/size10=%.2f\n", largest->second / smallest->second);
}

void printMutedFigures(double noneUs, double mutedUs) {
  std::printf("figure forward_time_us muted_0 %.2f\n", noneUs);
  std::printf("figure forward_time_us muted_%d %.2f\n", kMutedGroups, mutedUs);
  std::printf("ratio forward_time muted_%d/muted_0=%.3f\n", kMutedGroups, mutedUs / noneUs);
}

}  // namespace corvalin::bench
