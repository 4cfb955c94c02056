// The interactive mode: each line is one scenario step (friend, group, event, wait, show,
// setting, host, ...), run at once in real time; "help" lists them, "quit" ends.
#pragma once

namespace corvalin::devhost {

class ScenarioRunner;
class Transcript;

// Returns the process's exit code.
int runRepl(ScenarioRunner& runner, Transcript& transcript, bool prompt);

}  // namespace corvalin::devhost
