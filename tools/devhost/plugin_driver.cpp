/*
 * Runs the plugin's life and turns each input into one export call. start loads the library, gives
 * Init the buffers and table, reads back what it wrote and calls Enable; stop calls Uninit and
 * unloads. library_ is null while stopped and the input methods use it unchecked, so start must
 * succeed before them. ExportCall marks where export calls end on their thread, which the host
 * needs to tell resends from first sends. The host and transcript are only referenced and must
 * outlive the driver, whose destructor may still use both.
 */
#include "devhost/plugin_driver.h"

#include <cstring>

#include "devhost/dev_host.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

namespace {

constexpr size_t kBufferBytes = 256;
// Bytes a buffer starts with, so that a missing NUL shows.
constexpr char kUnwritten = '\xCC';

// Tells the host that an export call has returned on this thread, however it returns.
class ExportCall {
 public:
  explicit ExportCall(DevHost& host) : host_(host) {}
  ~ExportCall() { host_.exportReturned(); }
  ExportCall(const ExportCall&) = delete;
  ExportCall& operator=(const ExportCall&) = delete;

 private:
  DevHost& host_;
};

std::string textInBuffer(const char* buffer) {
  // memchr stops at the buffer's end, so a text without a NUL is not read past it; "AB" followed
  // by a NUL gives two bytes.
  const void* nul = std::memchr(buffer, '\0', kBufferBytes);
  if (!nul) return {};
  return std::string(buffer, static_cast<const char*>(nul) - buffer);
}

}  // namespace

PluginDriver::PluginDriver(std::string pluginPath, DevHost& host, Transcript& transcript)
    : pluginPath_(std::move(pluginPath)), host_(host), transcript_(transcript) {}

PluginDriver::~PluginDriver() { stop(); }

bool PluginDriver::start(std::string* error) {
  // A repeated start succeeds without a second Init.
  if (library_) return true;
  library_ = loader::PluginLibrary::load(pluginPath_, error);
  if (!library_) return false;

  char nameBuffer[kBufferBytes];
  char descriptionBuffer[kBufferBytes];
  std::memset(nameBuffer, kUnwritten, sizeof nameBuffer);
  std::memset(descriptionBuffer, kUnwritten, sizeof descriptionBuffer);
  const std::string table = host_.functionTable();
  // Lives until start returns, so Init, GetPluginVersion and Enable count as one export call to
  // the host.
  const ExportCall returned(host_);
  initResult_ = exports().Init(nameBuffer, descriptionBuffer, table.c_str());
  name_ = textInBuffer(nameBuffer);
  description_ = textInBuffer(descriptionBuffer);
  const char* version = exports().GetPluginVersion();
  // A std::string must not be built from a null pointer.
  version_ = version ? version : "";
  transcript_.note(u8"已加载 " + pluginPath_ + u8"：Init → " + std::to_string(initResult_) + u8"，插件 " +
                   os::utf8FromCp936(name_) + " " + os::utf8FromCp936(version_) + u8"「" +
                   os::utf8FromCp936(description_) + u8"」");
  exports().Enable();
  transcript_.note(u8"已调用 Enable");
  return true;
}

void PluginDriver::stop() {
  if (!library_) return;
  exports().Uninit();
  transcript_.note(u8"已调用 Uninit，卸载插件");
  library_.reset();
  // Cleared last, so sends made during Uninit are forgotten too.
  host_.pluginUnloaded();
}

int PluginDriver::friendMessage(const std::string& sender, const std::string& messageId, const std::string& text) {
  // Shown before the export runs, so the host calls it makes appear below the message that caused
  // them.
  transcript_.friendMessage(sender, messageId, text);
  const ExportCall returned(host_);
  return exports().onFriendMsg("", sender.c_str(), messageId.c_str(), text.c_str(), "", "", "");
}

int PluginDriver::groupMessage(const std::string& group, const std::string& sender, const std::string& messageId,
                               const std::string& text) {
  transcript_.groupMessage(group, sender, messageId, text);
  const ExportCall returned(host_);
  return exports().onGroupMsg("", group.c_str(), sender.c_str(), messageId.c_str(), text.c_str(), "", "", "");
}

int PluginDriver::guildMessage(const std::string& channel, const std::string& sender, const std::string& messageId,
                               const std::string& text) {
  transcript_.guildMessage(channel, sender, messageId, text);
  const ExportCall returned(host_);
  return exports().onGuildMsg("", channel.c_str(), sender.c_str(), messageId.c_str(), text.c_str(), "", "", "", "", "");
}

int PluginDriver::event(const std::string& type, const std::string& group, const std::string& operatorId,
                        const std::string& eventId, const std::string& buttonData, const std::string& json) {
  transcript_.event(type, group, operatorId, eventId, buttonData, json);
  const ExportCall returned(host_);
  return exports().onEventMsg("", type.c_str(), group.c_str(), operatorId.c_str(), eventId.c_str(), buttonData.c_str(),
                              json.c_str());
}

void PluginDriver::enable() {
  const ExportCall returned(host_);
  exports().Enable();
  transcript_.note(u8"已调用 Enable");
}

void PluginDriver::disable() {
  const ExportCall returned(host_);
  exports().Disable();
  transcript_.note(u8"已调用 Disable");
}

void PluginDriver::setting() {
  // The two notes enclose the call, so host calls that Setting makes before returning are listed
  // between them.
  transcript_.note(u8"打开设置窗口（Setting）");
  const ExportCall returned(host_);
  exports().Setting();
  transcript_.note(u8"设置窗口已关闭");
}

}  // namespace corvalin::devhost
