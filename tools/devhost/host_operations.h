// The 25 operations the host offers the plugin: their table names, argument kinds and
// result kinds, in the order the host function table lists them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvalin::devhost {

enum class ArgKind { kText, kInteger, kBoolean };
enum class ResultKind { kText, kBoolean, kInteger, kNothing };

struct OperationSignature {
  const char* name;  // the table name, code page 936
  int arity;
  ArgKind args[8];
  ResultKind result;
};

inline constexpr size_t kOperationCount = 25;
inline constexpr size_t kMaxArity = 8;

namespace kinds {
constexpr ArgKind T = ArgKind::kText;
constexpr ArgKind I = ArgKind::kInteger;
constexpr ArgKind B = ArgKind::kBoolean;
}  // namespace kinds

inline constexpr OperationSignature kOperations[kOperationCount] = {
    {"输出日志", 1, {kinds::T}, ResultKind::kText},
    {"是否登录", 0, {}, ResultKind::kBoolean},
    {"取机器人id", 0, {}, ResultKind::kText},
    {"取机器人名", 0, {}, ResultKind::kText},
    {"取机器人appid", 0, {}, ResultKind::kText},
    {"发送群消息", 4, {kinds::T, kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送群缩略图ark",
     8,
     {kinds::T, kinds::T, kinds::T, kinds::T, kinds::T, kinds::T, kinds::T, kinds::T},
     ResultKind::kText},
    {"发送群语音", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送群视频", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送群富媒体", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送群markdown", 6, {kinds::T, kinds::T, kinds::T, kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送单聊消息", 4, {kinds::T, kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送单聊语音", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送单聊视频", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送单聊富媒体", 3, {kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送单聊markdown", 6, {kinds::T, kinds::T, kinds::T, kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"发送频道消息", 4, {kinds::T, kinds::T, kinds::T, kinds::T}, ResultKind::kText},
    {"取最新消息id", 0, {}, ResultKind::kText},
    {"置最新消息id", 1, {kinds::T}, ResultKind::kNothing},
    {"回应互动事件", 2, {kinds::T, kinds::I}, ResultKind::kText},
    {"取框架在线信息", 0, {}, ResultKind::kText},
    {"取缓存全部群", 0, {}, ResultKind::kText},
    {"撤回单聊消息", 2, {kinds::T, kinds::T}, ResultKind::kInteger},
    {"撤回群聊消息", 2, {kinds::T, kinds::T}, ResultKind::kInteger},
    {"撤回子频道聊消息", 3, {kinds::T, kinds::T, kinds::B}, ResultKind::kInteger},
};

// The index of the operation with this table name (code page 936), if it is one.
std::optional<size_t> operationIndex(std::string_view name);

// True for the operations that send a message (their answer is the platform's response).
bool isSendOperation(size_t index);

// Indexes of the operations the dev host answers or shows specially.
inline constexpr size_t kWriteLog = 0;
inline constexpr size_t kGetBotId = 2;
inline constexpr size_t kGetBotName = 3;
inline constexpr size_t kGetBotAppId = 4;
inline constexpr size_t kSendGroupMessage = 5;
inline constexpr size_t kSendPrivateMessage = 11;
inline constexpr size_t kGetLatestMessageId = 17;
inline constexpr size_t kSetLatestMessageId = 18;
inline constexpr size_t kAnswerInteraction = 19;
inline constexpr size_t kGetHostOnlineInfo = 20;
inline constexpr size_t kGetCachedGroups = 21;

}  // namespace corvalin::devhost
