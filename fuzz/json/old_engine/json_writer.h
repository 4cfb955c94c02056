// Writes a node's subtree as JSON text. Numbers and Raw values are written with their stored text
// form; Arrays always stay on one line, Objects break lines and indent with TABs when `pretty`.
// With `escape`, backslash, "/", double quote and the controls 8, 9, 10, 12 and 13 get a
// backslash escape; nothing else is escaped (no \u escapes).
#pragma once

#include <string>

#include "old_engine/json_node.h"

namespace corvalin::json_old {

// The empty text for no node (or when memory runs out).
std::u16string serializeNode(const JsonNode* node, bool pretty, bool escape) noexcept;

}  // namespace corvalin::json_old
