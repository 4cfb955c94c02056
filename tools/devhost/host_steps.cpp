/*
 * Steps that change how the host behaves while a scenario runs. Each one sets the host first, then
 * notes the change in the transcript, and returns true since nothing here is waited for or
 * compared. Limits and delay act on a running plugin's later calls, while table changes go through
 * changeTable.
 */
#include "devhost/dev_host.h"
#include "devhost/plugin_driver.h"
#include "devhost/step_actions.h"
#include "devhost/step_context.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

bool runHostRateLimit(StepContext& c, Args a) {
  c.host.rateLimit().refuseNext(static_cast<int>(a[0].number));
  c.transcript.note(u8"主机：接下来 " + a[0].raw + u8" 次发送回答频率限制");
  return true;
}

bool runHostRateLimitFor(StepContext& c, Args a) {
  c.host.rateLimit().refuseFor(a[0].duration);
  c.transcript.note(u8"主机：从现在起 " + milliseconds(a[0].duration) + u8" 内的发送都回答频率限制");
  return true;
}

bool runHostRateLimitTarget(StepContext& c, Args a) {
  // The limiter is asked about a send's first argument, which is in code page 936, so it gets the
  // bytes as they are and only the note is converted to UTF-8.
  c.host.rateLimit().refuseTarget(a[0].bytes());
  c.transcript.note(u8"主机：发给 " + os::utf8FromCp936(a[0].bytes()) + u8" 的发送都回答频率限制");
  return true;
}

bool runHostRateLimitOff(StepContext& c, Args) {
  c.host.rateLimit().lift();
  c.transcript.note(u8"主机：不再回答频率限制");
  return true;
}

bool runHostDelay(StepContext& c, Args a) {
  c.host.setDelay(a[0].duration);
  c.transcript.note(u8"主机：每个主机函数耗时 " + milliseconds(a[0].duration));
  return true;
}

namespace {

// The table is handed over at Init: a started plugin sees the change after a restart.
bool changeTable(StepContext& c, const StepArgument& operation, bool without) {
  c.host.setUnavailable(operation.operation, without);
  c.transcript.note(u8"主机：函数表" + std::string(without ? u8"不含 " : u8"包含 ") + operation.raw +
                    (c.plugin.started() ? u8"（下次启动时生效）" : ""));
  return true;
}

}  // namespace

bool runHostWithout(StepContext& c, Args a) { return changeTable(c, a[0], true); }

bool runHostWith(StepContext& c, Args a) { return changeTable(c, a[0], false); }

}  // namespace corvalin::devhost
