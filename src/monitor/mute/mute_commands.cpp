#include "monitor/mute/mute_commands.h"

#include <optional>
#include <string_view>

#include "monitor/delivery/reply.h"
#include "monitor/text/text_helpers.h"

namespace corvalin::monitor {

namespace {

// Ids show as forwards show them.
constexpr size_t kHiddenIdBytes = 11;
constexpr size_t kTargetPart = 0;
constexpr size_t kKindPart = 2;

std::string_view afterWord(const ChatMessage& message, std::string_view word) {
  return std::string_view(message.text).substr(word.size());
}

std::string kindName(ChatKind kind) { return kind == ChatKind::kGroup ? "群聊" : "好友"; }

// The source of the registry entry that the id text names, as 查询 finds it: nothing when 查询
// would answer that the id does not exist.
std::optional<MutedSource> sourceOfEntry(const MuteContext& mute, std::string_view idText) {
  const datafiles::DataFolder& folder = mute.folder;
  const int id = TextToInt(idText);
  if (mute.registry.count(folder) < id || id < 1) return std::nullopt;
  const std::vector<std::string> parts = mute.registry.entry(folder, idText);
  if (parts.size() <= kKindPart) return std::nullopt;
  const bool friendEntry = parts[kKindPart] == registryKindText(ChatKind::kPrivate);
  return MutedSource{parts[kTargetPart], friendEntry ? ChatKind::kPrivate : ChatKind::kGroup};
}

}  // namespace

void muteSource(const MuteContext& mute, const ChatMessage& message) {
  const std::optional<MutedSource> source = sourceOfEntry(mute, afterWord(message, kMuteWord));
  if (!source) {
    reply(mute.outbox, message, "ID不存在，请重新输入");
    return;
  }
  switch (mute.mutes.mute(mute.folder, *source)) {
    case MuteList::Outcome::kChanged:
      reply(mute.outbox, message, "已屏蔽" + kindName(source->kind) + "：" + ShortId(source->id, kHiddenIdBytes));
      return;
    case MuteList::Outcome::kUnchanged:
      reply(mute.outbox, message, "已在屏蔽列表中");
      return;
    case MuteList::Outcome::kFailed:
      reply(mute.outbox, message, kDataFileFailedAnswer);
      return;
  }
}

std::string mutedListText(const std::vector<MutedSource>& sources) {
  if (sources.empty()) return "屏蔽列表为空";
  std::string text = "屏蔽列表：";
  for (size_t i = 0; i < sources.size(); ++i)
    text += "\r\n" + std::to_string(i + 1) + ". " + kindName(sources[i].kind) + " " +
            ShortId(sources[i].id, kHiddenIdBytes);
  return text;
}

void listMutedSources(const MuteContext& mute, const ChatMessage& message) {
  reply(mute.outbox, message, mutedListText(mute.mutes.sources(mute.folder)));
}

void unmuteSource(const MuteContext& mute, const ChatMessage& message) {
  // A number too large for the list is no position in it, however its low bits read.
  const std::optional<int32_t> position = TextToIntUnwrapped(afterWord(message, kUnmuteWord));
  const MuteList::Unmuted unmuted = position ? mute.mutes.unmute(mute.folder, *position) : MuteList::Unmuted{};
  if (!unmuted.source) {
    reply(mute.outbox, message, "序号不存在，请重新输入");
  } else if (unmuted.outcome == MuteList::Outcome::kFailed) {
    reply(mute.outbox, message, kDataFileFailedAnswer);
  } else {
    reply(mute.outbox, message,
          "已解除屏蔽" + kindName(unmuted.source->kind) + "：" + ShortId(unmuted.source->id, kHiddenIdBytes));
  }
}

}  // namespace corvalin::monitor
