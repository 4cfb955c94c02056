/*
 * Steps that feed input to the plugin or switch it on and off. ensureStarted comes before the
 * export calls because the driver's exports() dereferences a library pointer that is null until
 * start; if it fails, the step ends there. The message and event steps keep the export's return
 * value in lastResult, which runReturned reads; the other steps leave the previous value in place.
 */
#include "devhost/plugin_driver.h"
#include "devhost/step_actions.h"
#include "devhost/step_context.h"

namespace corvalin::devhost {

bool runFriend(StepContext& c, Args a) {
  if (!c.ensureStarted()) return false;
  c.lastResult = c.plugin.friendMessage(a[0].bytes(), a[1].bytes(), a[2].bytes());
  return true;
}

bool runGroup(StepContext& c, Args a) {
  if (!c.ensureStarted()) return false;
  c.lastResult = c.plugin.groupMessage(a[0].bytes(), a[1].bytes(), a[2].bytes(), a[3].bytes());
  return true;
}

bool runGuild(StepContext& c, Args a) {
  if (!c.ensureStarted()) return false;
  c.lastResult = c.plugin.guildMessage(a[0].bytes(), a[1].bytes(), a[2].bytes(), a[3].bytes());
  return true;
}

bool runEvent(StepContext& c, Args a) {
  if (!c.ensureStarted()) return false;
  c.lastResult = c.plugin.event(a[0].bytes(), a[1].bytes(), a[2].bytes(), a[3].bytes(), a[4].bytes(), a[5].bytes());
  return true;
}

bool runStart(StepContext& c, Args) { return c.ensureStarted(); }

bool runRestart(StepContext& c, Args) {
  // stop does nothing when no plugin is loaded; the start after it hands over a newly built
  // function table.
  c.plugin.stop();
  return c.ensureStarted();
}

bool runEnable(StepContext& c, Args) {
  if (!c.ensureStarted()) return false;
  c.plugin.enable();
  return true;
}

bool runDisable(StepContext& c, Args) {
  if (!c.ensureStarted()) return false;
  c.plugin.disable();
  return true;
}

bool runSetting(StepContext& c, Args) {
  if (!c.ensureStarted()) return false;
  c.plugin.setting();
  return true;
}

}  // namespace corvalin::devhost
