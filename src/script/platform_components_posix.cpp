// The portable backends are the platform's own where no system component exists.
#include "script/pattern_component.h"
#include "script/script_engine.h"

namespace corvalin::script {

std::unique_ptr<PatternComponent> platformPatternComponent() { return portablePatternComponent(); }

std::unique_ptr<ScriptComponent> platformScriptComponent() { return duktapeScriptComponent(); }

}  // namespace corvalin::script
