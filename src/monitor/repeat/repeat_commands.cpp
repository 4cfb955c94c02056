#include "monitor/repeat/repeat_commands.h"

#include <string>
#include <string_view>
#include <tuple>

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/repeat/repeat_arguments.h"
#include "monitor/state/internal_error.h"
#include "monitor/state/master_id.h"

namespace corvalin::monitor {

namespace {

constexpr std::string_view kRepeatWord = "复读";
constexpr std::string_view kRepeatWithoutMentionWord = "无艾特复读";

// The text after the command word that the message starts with.
std::string_view argumentsAfter(const ChatMessage& message, std::string_view word) {
  return std::string_view(message.text).substr(word.size());
}

// The repetitions go to the outbox, each an entry of its chat's lane that the outbox's worker
// sends and resends. What each sends is its `RepeatJob` read back from the job's text.
void startRepetitions(const RepeatContext& repeat, ChatKind kind, const RepeatArguments& arguments,
                      std::string_view target, std::string_view reference) {
  if (arguments.count < 1) return;
  RepeatJob job = parseRepeatJob(repeatJobText(arguments.content, target, reference));
  repeat.outbox.sendRepeated({kind, std::move(job.target), std::move(job.content), std::move(job.reference)},
                             arguments.count);
}

}  // namespace

void repeatInChat(const RepeatContext& repeat, const ChatMessage& message) {
  if (!mayUseRepeatCommands(repeat, message.senderId)) return;
  const RepeatArguments arguments = repeatArguments(argumentsAfter(message, kRepeatWord));
  startRepetitions(repeat, message.kind, arguments, message.replyTarget(), message.messageId);
}

void activateRepeatWithoutMention(const RepeatContext& repeat, const ChatMessage& message) {
  const bool activated = repeat.folder.write(datafiles::kRepeatStateKey, "真");
  reply(repeat.outbox, message, activated ? "请点击任意回调" : kDataFileFailedAnswer);
}

void repeatWithoutMention(const RepeatContext& repeat, const ChatMessage& message) {
  if (!mayUseRepeatCommands(repeat, message.senderId)) return;
  const RepeatArguments arguments = repeatArguments(argumentsAfter(message, kRepeatWithoutMentionWord));
  const datafiles::DataFolder& folder = repeat.folder;
  const std::string callbackId = folder.read(datafiles::kCallbackIdKey);
  if (callbackId.empty()) {
    reply(repeat.outbox, message, std::string(answerLead(message.kind)) + "请先激活回调\r\n指令：无艾特复读");
    return;
  }
  startRepetitions(repeat, ChatKind::kGroup, arguments, folder.read(datafiles::kCallbackGroupKey), callbackId);
}

bool mayUseRepeatCommands(const RepeatContext& repeat, std::string_view senderId) {
  const std::string mode = repeat.folder.read(datafiles::kTriggerModeKey, "所有人触发");
  return mode != "主人触发" || isMaster(repeat.masterId, senderId);
}

void restartRepeatCleanup(const RepeatContext& repeat) { repeat.cleanup.restart(repeat.timings.callbackLifetime); }

void forgetCallback(const RepeatContext& repeat, const std::function<bool()>& superseded) {
  withErrorBarrier(repeat.gateway, [&] {
    if (!superseded()) std::ignore = repeat.folder.remove(datafiles::kRepeatFile);
  });
}

}  // namespace corvalin::monitor
