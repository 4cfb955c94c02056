// The script engines a test runs on: Duktape everywhere, Duktape with the prelude's own JSON
// reader and writer in place of its built-in one, and the script control on Windows.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "script/script_engine.h"

namespace corvalin::script::testing {

struct ScriptBackend {
  std::string name;
  std::function<std::unique_ptr<ScriptComponent>()> make;
  bool preludeJson;  // the JSON reader and writer are the prelude's
};

std::vector<ScriptBackend> scriptBackends();

inline void PrintTo(const ScriptBackend& backend, std::ostream* out) { *out << backend.name; }

}  // namespace corvalin::script::testing
