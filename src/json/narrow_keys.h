// Member lookup by a code page 936 name without converting the name: an Object looked up by text
// often enough gets an index of the code page 936 form of its keys, and a name is found there by
// its bytes. Only keys whose code page form converts back to exactly the key are indexed, so a
// name found there is the key's own text; a name not found is looked up the usual way (it may
// still match a key that does not convert back, or convert to a key by another spelling).
//
// Readers make the index (the first to finish publishes it; the document is not changed), so it
// may be made during concurrent lookups. Every change of the member order drops it.
#pragma once

#include <string_view>

#include "json/json_node.h"

namespace corvalin::json {

// The member named `name` when the index knows it, else null (not found there).
JsonNode* findMemberByText(const JsonNode* object, std::string_view name) noexcept;

// For the changes of an Object: the index goes, and is made again when lookups come back.
void dropNarrowKeys(MemberTable& table) noexcept;
std::size_t narrowKeysBytes(const NarrowKeys* keys) noexcept;

}  // namespace corvalin::json
