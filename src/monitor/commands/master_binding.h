// Master binding: anyone may ask for a verification code, which goes only to the host's
// log and stays the same for the ten minutes it is valid; whoever sends it back with
// #设置主人 in that time becomes the master, and the host's log says so. An open session
// ends when the master changes.
#pragma once

#include <string>
#include <string_view>

#include "datafiles/data_files.h"
#include "gateway/host_gateway.h"
#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/session/session_context.h"
#include "monitor/state/master_id.h"
#include "monitor/state/shared_text.h"
#include "os/platform.h"

namespace corvalin::monitor {

inline constexpr char kBindCommand[] = "#设置主人";

// What the binding uses: the data files, the master's id it replaces, the host's log that
// receives the code, the clock and the random source, the outbox, and the session that follows
// the master.
struct BindingContext {
  datafiles::DataFolder folder;
  SharedText& masterId;
  const gateway::HostGateway& gateway;
  const os::Platform& platform;
  Outbox& outbox;
  SessionContext session;
};

// The answer to a master's command while no master is bound, so that a new operator learns
// how to bind one instead of hearing nothing.
void answerNoMasterYet(Outbox& outbox, const ChatMessage& message);

// A message that starts with #设置主人: alone it asks for the code, with a code it verifies.
void handleMasterBinding(const BindingContext& binding, const ChatMessage& message);

// The text without its spaces: ASCII spaces and full-width ones (A1 A1), never splitting a
// double-byte character.
std::string withoutSpaces(std::string_view text);

}  // namespace corvalin::monitor
