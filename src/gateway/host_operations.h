// The 25 host operations, in the gateway's order; each name in code page 936 and in UTF-16.
#pragma once

#include "gateway/host_operation.h"

namespace corvalin::gateway::operations {

// Short names keep a signature of up to eight kinds readable on one line. They are visible
// throughout the operations namespace, so no other declaration there may reuse these four letters.
inline constexpr ArgumentKind T = ArgumentKind::kText;
inline constexpr ArgumentKind I = ArgumentKind::kInteger;
inline constexpr ArgumentKind B = ArgumentKind::kBoolean;
inline constexpr ArgumentKind L = ArgumentKind::kTextList;

// Each alias fixes the result kind and leaves the argument kinds open, so that a declaration below
// reads as a signature. An empty pack stands for a host function without arguments.
template <ArgumentKind... A>
using TextResult = HostOperation<ResultKind::kText, A...>;
template <ArgumentKind... A>
using BooleanResult = HostOperation<ResultKind::kBoolean, A...>;
template <ArgumentKind... A>
using IntegerResult = HostOperation<ResultKind::kInteger, A...>;
template <ArgumentKind... A>
using NoResult = HostOperation<ResultKind::kNone, A...>;

// The kinds must agree in number and order with what the host function takes: invokeHost passes
// the words it is given, and a stdcall callee removes its own count from the stack.
inline constexpr TextResult<T> kWriteLog{"输出日志", u"输出日志"};
inline constexpr BooleanResult<> kIsLoggedIn{"是否登录", u"是否登录"};
inline constexpr TextResult<> kGetBotId{"取机器人id", u"取机器人id"};
inline constexpr TextResult<> kGetBotName{"取机器人名", u"取机器人名"};
inline constexpr TextResult<> kGetBotAppId{"取机器人appid", u"取机器人appid"};
inline constexpr TextResult<T, T, T, T> kSendGroupMessage{"发送群消息", u"发送群消息"};
// Eight arguments, the longest signature here; a call through invokeHost needs kMaxHostArguments
// to be at least that.
inline constexpr TextResult<T, T, T, T, T, T, T, T> kSendGroupThumbnailArk{"发送群缩略图ark", u"发送群缩略图ark"};
inline constexpr TextResult<T, T, T> kSendGroupVoice{"发送群语音", u"发送群语音"};
inline constexpr TextResult<T, T, T> kSendGroupVideo{"发送群视频", u"发送群视频"};
inline constexpr TextResult<T, T, T> kSendGroupRichMedia{"发送群富媒体", u"发送群富媒体"};
// The list counts as one argument however many texts it holds: the plugin side passes three string
// views, one vector reference and two string views.
inline constexpr TextResult<T, T, T, L, T, T> kSendGroupMarkdown{"发送群markdown", u"发送群markdown"};
inline constexpr TextResult<T, T, T, T> kSendPrivateMessage{"发送单聊消息", u"发送单聊消息"};
inline constexpr TextResult<T, T, T> kSendPrivateVoice{"发送单聊语音", u"发送单聊语音"};
inline constexpr TextResult<T, T, T> kSendPrivateVideo{"发送单聊视频", u"发送单聊视频"};
inline constexpr TextResult<T, T, T> kSendPrivateRichMedia{"发送单聊富媒体", u"发送单聊富媒体"};
inline constexpr TextResult<T, T, T, L, T, T> kSendPrivateMarkdown{"发送单聊markdown", u"发送单聊markdown"};
inline constexpr TextResult<T, T, T, T> kSendChannelMessage{"发送频道消息", u"发送频道消息"};
inline constexpr TextResult<> kGetLatestMessageId{"取最新消息id", u"取最新消息id"};
// ResultType is void here, so a caller learns nothing about the outcome.
inline constexpr NoResult<T> kSetLatestMessageId{"置最新消息id", u"置最新消息id"};
inline constexpr TextResult<T, I> kAnswerInteraction{"回应互动事件", u"回应互动事件"};
inline constexpr TextResult<> kGetHostOnlineInfo{"取框架在线信息", u"取框架在线信息"};
inline constexpr TextResult<> kGetCachedGroups{"取缓存全部群", u"取缓存全部群"};
inline constexpr IntegerResult<T, T> kRecallPrivateMessage{"撤回单聊消息", u"撤回单聊消息"};
inline constexpr IntegerResult<T, T> kRecallGroupMessage{"撤回群聊消息", u"撤回群聊消息"};
inline constexpr IntegerResult<T, T, B> kRecallChannelMessage{"撤回子频道聊消息", u"撤回子频道聊消息"};

}  // namespace corvalin::gateway::operations
