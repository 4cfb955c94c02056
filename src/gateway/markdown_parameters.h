// The parameter text of the markdown operations: key and value texts alternately, handed to
// the host as one JSON array with one {"key":…,"value":…} object per pair.
#pragma once

#include <string>
#include <vector>

namespace corvalin::gateway {

// Compact, escaped, code page 936; the empty text for an empty or odd list (an odd list is
// ignored whole, not cut to its pairs).
std::string markdownParameterText(const std::vector<std::string>& parameters);

}  // namespace corvalin::gateway
