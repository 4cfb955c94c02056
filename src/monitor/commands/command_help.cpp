#include "monitor/commands/command_help.h"

#include "monitor/delivery/reply.h"
#include "monitor/text/chat_frame.h"

namespace corvalin::monitor {

namespace {

constexpr char kAnyone[] = "所有人";
constexpr char kMasterOnly[] = "主人";
constexpr char kTriggerMode[] = "见触发模式";

constexpr CommandHelp kCommandHelp[] = {
    {"#设置主人", kAnyone, "生成验证码（写入框架日志）"},
    {"#设置主人 验证码", kAnyone, "用验证码绑定主人"},
    {"监控", kMasterOnly, "开始监控；监控中再发一次则结束监控"},
    {"回复编号 内容", kMasterOnly, "以机器人的身份回复编号对应的消息"},
    {"查询编号", kMasterOnly, "显示编号对应消息的来源、聊天 ID 和消息 ID"},
    {"删除所有ID", kMasterOnly, "清空全部编号，之后编号从 1 重新开始"},
    {"屏蔽编号", kMasterOnly, "不再转发编号对应消息所在的群或好友的消息"},
    {"屏蔽列表", kMasterOnly, "列出被屏蔽的群和好友及其序号"},
    {"解除屏蔽序号", kMasterOnly, "恢复转发屏蔽列表中该序号的群或好友的消息"},
    {"状态", kMasterOnly, "显示插件版本、监控会话、编号数、屏蔽数、待发消息数和触发模式"},
    {"帮助", kMasterOnly, "显示本指令表"},
    {"复读内容 次数", kTriggerMode, "机器人在当前聊天把内容发送指定次数"},
    {"无艾特复读", kAnyone, "激活无艾特复读，然后由主人在目标群里点击数据为“艾特”的按钮完成登记"},
    {"无艾特复读内容 次数", kTriggerMode, "在登记的群里把内容发送指定次数（不艾特任何人）"},
};

}  // namespace

std::span<const CommandHelp> commandHelp() { return kCommandHelp; }

std::string helpText() {
  const std::string rule = kFrameRule;
  std::string text = rule + "\r\n┃指令一览\r\n" + rule + "\r\n┃指令｜谁可以用｜作用";
  for (const CommandHelp& line : kCommandHelp)
    text += std::string("\r\n┃") + line.command + "｜" + line.who + "｜" + line.what;
  return text + "\r\n" + rule;
}

void showHelp(Outbox& outbox, const ChatMessage& message) { reply(outbox, message, helpText()); }

}  // namespace corvalin::monitor
