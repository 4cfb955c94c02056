#include "monitor/message_handler.h"

#include <string_view>

#include "datafiles/data_files.h"
#include "monitor/commands/command_help.h"
#include "monitor/commands/master_binding.h"
#include "monitor/commands/status_command.h"
#include "monitor/mute/mute_commands.h"
#include "monitor/registry/registry_commands.h"
#include "monitor/repeat/repeat_commands.h"
#include "monitor/session/forwarding.h"
#include "monitor/session/monitoring_session.h"

namespace corvalin::monitor {

namespace {

enum class Match { kStartsWith, kIs };
enum class Who {
  kAnyone,
  kMaster,
  kNoMasterYet,  // anyone, while no master is bound
};

struct Command {
  Match match;
  std::string_view word;
  Who who;
  void (*run)(PluginState&, const ChatMessage&);  // null: the command does nothing
};

void answerNoMasterYetIn(PluginState& state, const ChatMessage& message) { answerNoMasterYet(state.outbox, message); }

// The chain, first match wins; a text that matches nothing is forwarded while a session is
// open. The repeat commands match for anyone: the trigger mode is theirs to apply, and a
// barred sender's message is not forwarded either. The exact 屏蔽列表 comes before the prefix
// 屏蔽, which would read it as a number. Texts that start with 复读 match none of the words
// before them, so they may come last. Before anyone is bound, the words a new operator tries
// first point to the binding; nobody is the master then, so no master's command is passed by.
constexpr Command kCommandChain[] = {
    {Match::kStartsWith, kBindCommand, Who::kAnyone,
     [](PluginState& s, const ChatMessage& m) { handleMasterBinding(s.bindingContext(), m); }},
    {Match::kIs, kSessionWord, Who::kNoMasterYet, &answerNoMasterYetIn},
    {Match::kIs, kStatusWord, Who::kNoMasterYet, &answerNoMasterYetIn},
    {Match::kIs, kHelpWord, Who::kNoMasterYet, &answerNoMasterYetIn},
    {Match::kIs, "无艾特复读", Who::kAnyone,
     [](PluginState& s, const ChatMessage& m) { activateRepeatWithoutMention(s.repeatContext(), m); }},
    {Match::kStartsWith, "无艾特复读", Who::kAnyone,
     [](PluginState& s, const ChatMessage& m) { repeatWithoutMention(s.repeatContext(), m); }},
    {Match::kIs, kSessionWord, Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { toggleSession(s.sessionContext(), m); }},
    {Match::kStartsWith, "回复", Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { replyByNumber(s.registryContext(), m); }},
    {Match::kIs, "删除所有ID", Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { clearRegistry(s.registryContext(), m); }},
    {Match::kStartsWith, "查询", Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { queryEntry(s.registryContext(), m); }},
    {Match::kIs, kMuteListWord, Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { listMutedSources(s.muteContext(), m); }},
    {Match::kStartsWith, kMuteWord, Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { muteSource(s.muteContext(), m); }},
    {Match::kStartsWith, kUnmuteWord, Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { unmuteSource(s.muteContext(), m); }},
    {Match::kIs, kStatusWord, Who::kMaster,
     [](PluginState& s, const ChatMessage& m) { showStatus(s.statusContext(), m); }},
    {Match::kIs, kHelpWord, Who::kMaster, [](PluginState& s, const ChatMessage& m) { showHelp(s.outbox, m); }},
    {Match::kIs, "复读", Who::kAnyone, nullptr},
    {Match::kStartsWith, "复读", Who::kAnyone,
     [](PluginState& s, const ChatMessage& m) { repeatInChat(s.repeatContext(), m); }},
};

// Who the sender is, as far as the chain asks.
struct Sender {
  bool master;
  bool masterBound;
};

bool matches(const Command& command, std::string_view text, Sender sender) {
  if (command.who == Who::kMaster && !sender.master) return false;
  if (command.who == Who::kNoMasterYet && sender.masterBound) return false;
  return command.match == Match::kIs ? text == command.word : text.starts_with(command.word);
}

// The master speaking in a chat of the open session's kind restarts its lifetime.
void refreshOnMasterMessage(const SessionContext& session, const ChatMessage& message, bool master) {
  if (!master || !sessionOpen(session)) return;
  if (session.folder.read(datafiles::kSessionKindKey) != sessionKindText(message.kind)) return;
  refreshSession(session, message.messageId);
}

}  // namespace

int handleMessage(PluginState& state, const ChatMessage& message) {
  const Sender sender{isMaster(state.masterId, message.senderId), masterBound(state.masterId)};
  refreshOnMasterMessage(state.sessionContext(), message, sender.master);
  for (const Command& command : kCommandChain) {
    if (!matches(command, message.text, sender)) continue;
    if (command.run) command.run(state, message);
    return 0;
  }
  if (const ForwardContext forward = state.forwardContext(); sessionOpen(forward.session)) {
    forwardMessage(forward, message);
  }
  return 0;
}

int handlePrivateMessage(PluginState& state, std::string senderId, std::string messageId, std::string text) {
  return handleMessage(state,
                       ChatMessage{ChatKind::kPrivate, {}, std::move(senderId), std::move(messageId), std::move(text)});
}

int handleGroupMessage(PluginState& state, std::string groupId, std::string senderId, std::string messageId,
                       std::string text) {
  return handleMessage(state, ChatMessage{ChatKind::kGroup, std::move(groupId), std::move(senderId),
                                          std::move(messageId), std::move(text)});
}

}  // namespace corvalin::monitor
