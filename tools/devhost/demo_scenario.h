// The built-in walkthrough (demo.scenario, compiled in): a scenario like any other.
#pragma once

namespace corvalin::devhost {

extern const char kDemoScenario[];  // UTF-8, NUL-terminated

}  // namespace corvalin::devhost
