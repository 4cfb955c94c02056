// The repeat commands: 复读 answers the command's message once per repetition in its chat;
// 无艾特复读 posts into the group of a callback id registered beforehand by a button press.
// Who may use them is the trigger mode's to say; the registered callback id lives until the
// `RepeatCleanupWorker` forgets it.
#pragma once

#include <functional>
#include <string_view>

#include "datafiles/data_files.h"
#include "gateway/host_gateway.h"
#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/state/shared_text.h"
#include "monitor/state/timings.h"
#include "os/countdown.h"

namespace corvalin::monitor {

// What the repeat commands use: the data files, the outbox that sends the repetitions, the
// countdown that forgets the callback id (the RepeatCleanupWorker), who the master is for the
// trigger mode, and the host's log for what the countdown's action throws.
struct RepeatContext {
  datafiles::DataFolder folder;
  Outbox& outbox;
  os::Countdown& cleanup;
  const Timings& timings;
  const SharedText& masterId;
  const gateway::HostGateway& gateway;
};

// 复读 followed by arguments. Subject to the trigger mode; sends no answer of its own.
void repeatInChat(const RepeatContext& repeat, const ChatMessage& message);

// 无艾特复读 alone, open to anyone: the plugin waits for the master's button press.
void activateRepeatWithoutMention(const RepeatContext& repeat, const ChatMessage& message);

// 无艾特复读 followed by arguments. Subject to the trigger mode; needs a registered callback id.
void repeatWithoutMention(const RepeatContext& repeat, const ChatMessage& message);

// The trigger mode (key 触发模式 of 主人.ini): true unless the mode is "主人触发" and the
// sender is not the master. A missing key reads as "所有人触发".
bool mayUseRepeatCommands(const RepeatContext& repeat, std::string_view senderId);

// `RepeatCleanupWorker`: 复读.ini is deleted `timings.callbackLifetime` from now, instead of at
// the time set before.
void restartRepeatCleanup(const RepeatContext& repeat);

// The end of the callback's lifetime: deletes 复读.ini, unless a restart or a stop came first.
void forgetCallback(const RepeatContext& repeat, const std::function<bool()>& superseded);

}  // namespace corvalin::monitor
