// The host gateway: the host function table and one method per host operation. Uses the
// JSON engine for the table and for the markdown parameter text.
//
// Every operation looks its address up by name at the moment of the call (a later
// loadTable takes effect at the next call) and calls the host function with one word per
// argument: stdcall with 32-bit words on Windows, the C convention with uintptr_t words on
// Linux. Text arguments reach the host as pointers to NUL-terminated code page 936 bytes
// (an empty or left-out text as a pointer to a NUL byte, never null); text results are
// copied right after the call (null gives the empty text). An unavailable operation (no
// member, a value that is not a number, address 0) calls nothing and gives the empty text,
// false or 0. After loadTable the gateway is only read, so any thread may call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/host_abi.h"
#include "json/json_object.h"

namespace corvalin::gateway {

class HostGateway {
 public:
  HostGateway();                          // a document-less table: every operation unavailable
  HostGateway(const HostGateway& other);  // copy: shares the table's document
  HostGateway& operator=(const HostGateway&) = delete;
  ~HostGateway();  // destroy: clear on the table, then release it

  // Parses the host function table (code page 936 JSON text) into the table; true when the
  // parser's result code is 0. The empty text succeeds and leaves the table as it was.
  bool loadTable(std::string_view text);

  // The address of the named operation, looked up anew on every call; 0 when unavailable. The
  // name is given in UTF-16, the table's own text, so that no call converts it again.
  HostWord resolveOperation(std::u16string_view name) const;

  std::string writeLog(std::string_view text) const;
  bool isLoggedIn() const;
  std::string getBotId() const;
  std::string getBotName() const;
  std::string getBotAppId() const;
  std::string sendGroupMessage(std::string_view target, std::string_view content, std::string_view third = {},
                               std::string_view reference = {}) const;
  std::string sendGroupThumbnailArk(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                                    std::string_view e, std::string_view f, std::string_view g,
                                    std::string_view h) const;
  std::string sendGroupVoice(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendGroupVideo(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendGroupRichMedia(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendGroupMarkdown(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {},
                                const std::vector<std::string>& parameters = {}, std::string_view text5 = {},
                                std::string_view text6 = {}) const;
  std::string sendPrivateMessage(std::string_view target, std::string_view content, std::string_view third = {},
                                 std::string_view reference = {}) const;
  std::string sendPrivateVoice(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendPrivateVideo(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendPrivateRichMedia(std::string_view a, std::string_view b = {}, std::string_view c = {}) const;
  std::string sendPrivateMarkdown(std::string_view text1, std::string_view text2 = {}, std::string_view text3 = {},
                                  const std::vector<std::string>& parameters = {}, std::string_view text5 = {},
                                  std::string_view text6 = {}) const;
  std::string sendChannelMessage(std::string_view a, std::string_view b, std::string_view c = {},
                                 std::string_view d = {}) const;
  std::string getLatestMessageId() const;
  void setLatestMessageId(std::string_view id) const;
  std::string answerInteraction(std::string_view eventId, int32_t value) const;
  std::string getHostOnlineInfo() const;
  std::string getCachedGroups() const;
  int32_t recallPrivateMessage(std::string_view a, std::string_view b) const;
  int32_t recallGroupMessage(std::string_view a, std::string_view b) const;
  int32_t recallChannelMessage(std::string_view a, std::string_view b, bool c = false) const;

  // The two send operations with their outcome visible: the host's answer, or nothing when
  // the operation is unavailable and no call was made.
  std::optional<std::string> trySendGroupMessage(std::string_view target, std::string_view content,
                                                 std::string_view third = {}, std::string_view reference = {}) const;
  std::optional<std::string> trySendPrivateMessage(std::string_view target, std::string_view content,
                                                   std::string_view third = {}, std::string_view reference = {}) const;

 private:
  // The one call mechanism: marshal, resolve by the operation's name, invoke. tryCall gives
  // nothing for an unavailable operation instead of its empty result.
  template <const auto& operation, typename... Arguments>
  auto call(const Arguments&... arguments) const;
  template <const auto& operation, typename... Arguments>
  auto tryCall(const Arguments&... arguments) const;

  json::JsonObject table_;
};

}  // namespace corvalin::gateway
