// Writes a node's subtree as JSON text. Numbers and Raw values are written with their stored text
// form; Arrays always stay on one line, Objects break lines and indent with TABs when `pretty`.
#pragma once

#include <string>
#include <string_view>

#include "json/json_node.h"

namespace corvalin::json {

// The empty text for no node (or when memory runs out).
std::u16string serializeNode(const JsonNode* node, bool pretty, bool escape) noexcept;

// Backslash, "/", double quote, and the controls 8, 9, 10, 12 and 13 get a backslash escape;
// everything else is copied as it is.
void appendEscaped(std::u16string& out, std::u16string_view text);

}  // namespace corvalin::json
