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
// false or 0. The table is immutable once loaded: loadTable publishes a new one, and each
// call uses the table it started with, so any thread may call while another loads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/host_abi.h"
#include "gateway/send_outcome.h"
#include "json/json_object.h"

namespace corvalin::gateway {

class HostGateway {
 public:
  HostGateway();                          // a document-less table: every operation unavailable
  HostGateway(const HostGateway& other);  // copy: shares the table, and every later load of it
  HostGateway& operator=(const HostGateway&) = delete;
  // Releases its hold on the table, which goes once no copy and no call still uses it.
  ~HostGateway();

  // Parses the host function table (code page 936 JSON text) into a new table and publishes
  // it; true when the parser's result code is 0. A text that does not parse publishes an empty
  // table; the empty text succeeds and leaves the table as it was. Calls under way keep the
  // table they started with.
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

  // The two send operations with their outcome: unavailable (nothing called), refused for the
  // rate limit or delivered, the host's answer read as the script reader reads it.
  SendOutcome trySendGroupMessage(std::string_view target, std::string_view content, std::string_view third = {},
                                  std::string_view reference = {}) const;
  SendOutcome trySendPrivateMessage(std::string_view target, std::string_view content, std::string_view third = {},
                                    std::string_view reference = {}) const;

 private:
  // The one call mechanism: marshal, resolve by the operation's name, invoke. tryCall gives
  // nothing for an unavailable operation instead of its empty result.
  template <const auto& operation, typename... Arguments>
  auto call(const Arguments&... arguments) const;
  template <const auto& operation, typename... Arguments>
  auto tryCall(const Arguments&... arguments) const;

  struct Tables;
  std::shared_ptr<const json::JsonObject> currentTable() const;

  std::shared_ptr<Tables> tables_;  // shared by the copies
};

}  // namespace corvalin::gateway
