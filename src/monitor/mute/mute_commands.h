// The master's commands on the muted sources: 屏蔽<number> mutes the group or the friend of
// a registry entry, 屏蔽列表 lists the muted sources, 解除屏蔽<position> unmutes one of them.
#pragma once

#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "monitor/chat/chat_message.h"
#include "monitor/delivery/outbox.h"
#include "monitor/mute/mute_list.h"
#include "monitor/registry/reply_registry.h"

namespace corvalin::monitor {

// What the mute commands use: the list, and the registry whose entries name the sources.
struct MuteContext {
  datafiles::DataFolder folder;
  MuteList& mutes;
  ReplyRegistry& registry;
  Outbox& outbox;
};

inline constexpr char kMuteWord[] = "屏蔽";
inline constexpr char kMuteListWord[] = "屏蔽列表";
inline constexpr char kUnmuteWord[] = "解除屏蔽";

// 屏蔽<number>: the number as 查询 reads it; the entry's group (kind "2") or friend (kind "1").
void muteSource(const MuteContext& mute, const ChatMessage& message);

// 屏蔽列表: "屏蔽列表为空", or the sources numbered from 1 in the file's order.
void listMutedSources(const MuteContext& mute, const ChatMessage& message);

// 解除屏蔽<position>: the position in the list that 屏蔽列表 shows.
void unmuteSource(const MuteContext& mute, const ChatMessage& message);

// The answer of 屏蔽列表.
std::string mutedListText(const std::vector<MutedSource>& sources);

}  // namespace corvalin::monitor
