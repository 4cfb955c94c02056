/*
 * Checks what the plugin did against a scenario step. The expect, refused and delivered steps take
 * the oldest call from c.calls and compare it through callMatches; the others check for silence,
 * the last returned number or a field of the plugin. A taken call is gone even when the step
 * fails. Captured values go to a local first and reach c.keep only once the whole step has
 * matched.
 */
#include <algorithm>

#include "devhost/host_operations.h"
#include "devhost/plugin_driver.h"
#include "devhost/plugin_fields.h"
#include "devhost/step_actions.h"
#include "devhost/step_context.h"

namespace corvalin::devhost {

namespace {

// The host call against `a`: the operation, then one expected text per argument.
bool callMatches(StepContext& c, Args a, const HostCall& call, CapturedValues* captured) {
  // The operation is compared before the arguments, since the loop indexes a by the call's own
  // argument count; argument i is held against a[i + 1].
  const std::string& operation = a[0].raw;
  if (call.operation != a[0].operation) return c.fail(u8"预期 " + operation + u8"，收到 " + describeCall(call));
  for (size_t i = 0; i < call.args.size(); ++i) {
    const HostArgument& arg = call.args[i];
    const std::string what = operation + u8" 的第 " + std::to_string(i + 1) + u8" 个参数";
    if (arg.isNull) return c.fail(what + u8" 是空指针（应为指向空文本的指针）");
    if (!c.matches(what, a[i + 1].pattern, arg.text, captured)) return false;
  }
  return true;
}

std::optional<HostCall> nextCall(StepContext& c, Args a, std::chrono::milliseconds within) {
  auto call = c.calls.next(within);
  if (!call) c.fail(u8"预期 " + a[0].raw + u8"，但 " + milliseconds(within) + u8" 内没有主机调用");
  return call;
}

}  // namespace

bool runExpect(StepContext& c, Args a) {
  const auto call = nextCall(c, a, c.options.timeout);
  CapturedValues captured;
  if (!call || !callMatches(c, a, *call, &captured)) return false;
  c.keep(captured);
  return true;
}

bool runRefused(StepContext& c, Args a) {
  const auto call = nextCall(c, a, c.options.timeout);
  CapturedValues captured;
  if (!call || !callMatches(c, a, *call, &captured)) return false;
  if (!call->refused) return c.fail(u8"预期主机以频率限制拒绝这次调用，但它送达了");
  c.keep(captured);
  return true;
}

bool runDelivered(StepContext& c, Args a) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + c.options.timeout;
  for (;;) {
    // All waits share one deadline: with a 5000 ms timeout and a refused call after 2000 ms, the
    // next wait is at most 3000 ms. Past the deadline, the zero wait still takes a call already
    // queued.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto call = c.calls.next(std::max(left, std::chrono::milliseconds(0)));
    if (!call) return c.fail(u8"预期 " + a[0].raw + u8" 送达，但 " + milliseconds(c.options.timeout) + u8" 内没有送达");
    CapturedValues captured;
    if (!callMatches(c, a, *call, &captured)) return false;
    // A refused attempt must match as well, but its captures are dropped and the wait goes on for
    // a later one.
    if (call->refused) continue;
    c.keep(captured);
    return true;
  }
}

bool runQuiet(StepContext& c, Args a) {
  // Passing takes the whole duration; a call left over from earlier steps fails it at once.
  if (auto call = c.calls.next(a[0].duration)) return c.fail(u8"预期没有主机调用，收到 " + describeCall(*call));
  return true;
}

bool runReturned(StepContext& c, Args a) {
  if (c.lastResult == a[0].number) return true;
  return c.fail(u8"预期返回 " + a[0].raw + u8"，实际返回 " + std::to_string(c.lastResult));
}

bool runPlugin(StepContext& c, Args a) {
  if (!c.ensureStarted()) return false;
  const PluginField& field = pluginFields()[static_cast<size_t>(a[0].number)];
  CapturedValues captured;
  if (!c.matches(std::string(field.name), a[1].pattern, field.read(c.plugin), &captured)) return false;
  c.keep(captured);
  return true;
}

}  // namespace corvalin::devhost
