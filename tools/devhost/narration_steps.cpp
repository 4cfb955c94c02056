/*
 * Steps that pause, store a value for the scenario or write a narration line; none of them reports
 * a failure.
 */
#include <thread>

#include "devhost/step_actions.h"
#include "devhost/step_context.h"
#include "devhost/transcript.h"
#include "os/codec.h"

namespace corvalin::devhost {

bool runWait(StepContext&, Args a) {
  std::this_thread::sleep_for(a[0].duration);
  return true;
}

bool runLet(StepContext& c, Args a) {
  // A name used before gets the new value.
  c.values[a[0].raw] = os::utf8FromCp936(a[1].bytes());
  return true;
}

bool runSay(StepContext& c, Args a) {
  c.transcript.narrate(os::utf8FromCp936(a[0].bytes()));
  return true;
}

}  // namespace corvalin::devhost
