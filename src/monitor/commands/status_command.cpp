#include "monitor/commands/status_command.h"

#include "datafiles/data_files.h"
#include "monitor/delivery/reply.h"
#include "monitor/session/monitoring_session.h"
#include "monitor/text/chat_frame.h"

namespace corvalin::monitor {

namespace {

std::string sessionLine(const PluginStatus& status) {
  if (!status.session) return "未打开";
  std::string line = *status.session == ChatKind::kGroup ? "群聊，" : "单聊，";
  if (!status.timeLeft) return line + "不会自动结束";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*status.timeLeft).count();
  return line + "剩余" + std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
}

std::string waitingLine(size_t waitingSends) {
  std::string line = "┃待发消息：" + std::to_string(waitingSends);
  if (waitingSends > 0) line += "（平台限流，正在重发）";
  return line;
}

}  // namespace

PluginStatus currentStatus(const StatusContext& context) {
  const datafiles::DataFolder& folder = context.session.folder;
  PluginStatus status;
  status.pluginName = context.pluginName.get();
  status.version = context.pluginVersion.get();
  if (sessionOpen(context.session)) {
    status.session = sessionChatKind(context.session);
    status.timeLeft = sessionTimeLeft(context.session);
  }
  status.registryEntries = context.registry.count(folder);
  status.mutedSources = context.mutes.sources(folder).size();
  // What the delivery path still has to send.
  status.waitingSends = context.session.outbox.waiting();
  status.triggerMode = folder.read(datafiles::kTriggerModeKey, "所有人触发");
  return status;
}

std::string statusText(const PluginStatus& status) {
  const std::string rule = kFrameRule;
  return rule + "\r\n┃" + status.pluginName + " " + status.version + "\r\n" + rule + "\r\n┃监控会话：" +
         sessionLine(status) + "\r\n┃编号消息：" + std::to_string(status.registryEntries) + "\r\n┃屏蔽来源：" +
         std::to_string(status.mutedSources) + "\r\n" + waitingLine(status.waitingSends) + "\r\n┃触发模式：" +
         status.triggerMode + "\r\n" + rule;
}

void showStatus(const StatusContext& context, const ChatMessage& message) {
  reply(context.session.outbox, message, statusText(currentStatus(context)));
}

}  // namespace corvalin::monitor
