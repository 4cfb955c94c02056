// How the parts of a reply-registry entry are stored. An entry is its parts joined by ":",
// and its file is counted by the raw-text key list, so a part holding ":", "=", "[", a line
// break or a control byte would shift the parts, add a key or end the section. Such bytes
// are written as "%" and two uppercase hex digits. Ids of hex digits and letters store as
// they are; how a registry written before the encoding is read, see reply_registry.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalin::monitor {

// Encoded (percent_text.h): ":", "=", "%" and every byte below 32, wherever they stand; "["
// and "]" unless they are the second byte of a double-byte character (there the key list
// skips them); a space that begins a part (the profile functions drop white space at the
// start of a value).
std::string encodeEntryPart(std::string_view part);
std::string decodeEntryPart(std::string_view stored);

// The stored value of an entry, and its parts read back from a stored value (split at every
// ":", a trailing one adding no empty part).
std::string encodeEntry(const std::vector<std::string>& parts);
std::vector<std::string> decodeEntry(std::string_view stored);

}  // namespace corvalin::monitor
