#include "monitor/session_command.h"

#include "monitor/monitoring_session.h"
#include "monitor/reply.h"

namespace corvalin::monitor {

void toggleSession(PluginState& state, const ChatMessage& message) {
  if (sessionOpen(state)) {
    closeSession(state);
    reply(state, message, "结束");
    return;
  }
  openSession(state, message.kind, message.replyTarget(), message.messageId);
  reply(state, message, "开始");
}

}  // namespace corvalin::monitor
