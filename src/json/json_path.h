// Paths: member keys and element indexes such as a.b[2].c, walked from a start node. A backslash
// makes a following ".", "[", "]" or backslash literal; empty segments are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_node.h"

namespace corvalin::json {

struct PathSegment {
  bool isIndex;
  int32_t index;
  std::u16string key;
};

// The segments of a path; empty for the empty text or a text of dots only. Throws only
// std::bad_alloc.
std::vector<PathSegment> parsePath(std::u16string_view path);

// Whether the path holds no ".", "[", "]" or backslash: then it is one key (or, empty, nothing),
// and the lookup of a single name needs no segment walk.
bool isPlainKey(std::u16string_view path) noexcept;

// Whether the path names at least one segment (the empty text and dots only do not).
bool hasSegments(std::u16string_view path) noexcept;

// The read-only walk: the node reached (borrowed), the start node for a path without segments,
// or null.
JsonNode* resolvePath(JsonNode* start, std::u16string_view path) noexcept;

// The creating walk: missing members are added and short Arrays padded with Nulls; a node of the
// wrong kind is converted (its old value is lost). Null when `start` is null or an index is
// negative.
[[nodiscard]] JsonNode* ensurePath(JsonNode* start, std::u16string_view path) noexcept;

}  // namespace corvalin::json
