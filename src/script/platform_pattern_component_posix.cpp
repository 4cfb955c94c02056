#include "script/pattern_component.h"

namespace corvalin::script {

std::unique_ptr<PatternComponent> platformPatternComponent() { return portablePatternComponent(); }

}  // namespace corvalin::script
