// `HostTextCopy`: the plugin's own copy of a text the host passed in (a null pointer is the
// empty text). The host's strings are never kept or written.
#pragma once

#include <string>

namespace corvalin::monitor {

inline std::string HostTextCopy(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace corvalin::monitor
