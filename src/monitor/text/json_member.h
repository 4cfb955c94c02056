// Reading one top-level member of a JSON text that the host delivered or returned.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::monitor {

// The member `name` as text, read through a `ScriptJson` of this thread; the empty text
// when `json` is not JSON or has no such member.
std::string jsonMemberText(std::string_view json, std::string_view name);

}  // namespace corvalin::monitor
