// Copying and merging subtrees, for the methods that store another handle's value.
#pragma once

#include "json/json_node.h"

namespace corvalin::json {

// A new detached node holding a copy of the whole subtree (refCount 1), from the source's heap, or
// null. Numbers get the text of their value, not the token they were read from.
[[nodiscard]] JsonNode* deepCopy(const JsonNode* source) noexcept;

// Merges a detached `source` into `target`. Two Objects merge member by member: a member present
// in both is merged again (Objects) or replaced by a copy, a missing one is added as a copy when
// `addMissing`; true when at least one member was merged or added at every level. Otherwise the
// source itself (with another reference) replaces a target that is a member of an Object, and the
// result is false for any other target.
[[nodiscard]] bool mergeNodes(JsonNode* target, JsonNode* source, bool addMissing) noexcept;

}  // namespace corvalin::json
