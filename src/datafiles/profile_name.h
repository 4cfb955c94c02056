// How the profile functions tell names apart, for a caller that looks names up in a list of
// its own: white space around a name does not count, nor the case of ASCII letters.
#pragma once

#include <string>
#include <string_view>

namespace corvalin::datafiles {

// Names (code page 936) with the same key name the same section or entry.
std::string profileNameKey(std::string_view name);

}  // namespace corvalin::datafiles
