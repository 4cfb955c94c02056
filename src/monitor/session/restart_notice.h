// A session that Uninit ends is not ended in silence: Uninit keeps a note of its chat in
// 重启提示.ini (config.ini is deleted), and the next Enable tells that chat, once, that the
// plugin is back and the session is over.
#pragma once

#include "monitor/session/session_context.h"

namespace corvalin::monitor {

inline constexpr char kRestartNotice[] = "插件已重新启用，监控会话已结束";

// Uninit's end of the session: deletes config.ini and, when that closed an open session,
// keeps the note. Sends nothing.
void closeSessionForRestart(const SessionContext& session);

// Enable's part: the note's chat hears kRestartNotice through the outbox, and the note is
// gone. No note, no send.
void tellRestartedSession(const SessionContext& session);

}  // namespace corvalin::monitor
