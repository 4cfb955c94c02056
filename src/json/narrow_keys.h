// Member lookup by a code page 936 name without converting the name: an Object looked up by text
// often enough gets an index of the code page 936 form of its keys, and a name is found there by
// its bytes as they are. Only keys that a path of their form names are indexed: the form converts
// back to exactly the key, and the key is not empty and holds no NUL, ".", "[", "]" or backslash.
// So a path whose bytes are found there names that member, and the path needs no scan of its own;
// a path not found is looked up the usual way (it may be cut by a NUL, hold segments, still match
// a key that does not convert back, or convert to a key by another spelling).
//
// Readers make the index (the first to finish publishes it; the document is not changed), so it
// may be made during concurrent lookups. Every change of the member order drops it.
#pragma once

#include <string_view>

#include "json/json_node.h"

namespace corvalin::json {

// The member that the path `name` (its bytes as they are) names when the index knows it, else null
// (not found there).
JsonNode* findMemberByText(const JsonNode* object, std::string_view name) noexcept;

// For the changes of an Object: the index goes, and is made again when lookups come back.
void dropNarrowKeys(MemberTable& table) noexcept;
std::size_t narrowKeysBytes(const NarrowKeys* keys) noexcept;

}  // namespace corvalin::json
