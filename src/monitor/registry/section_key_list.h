// The key names of one section of an INI file, read from the file's raw text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/platform.h"

namespace corvalin::monitor {

// The keys of section `section` (letter case significant) in file order; empty when the
// file, the section or its entries are missing. Meant for files the profile functions write:
// lines key=value ended by "\r\n", values without "=". The section ends at the next line
// that starts with "[".
std::vector<std::string> SectionKeyList(os::FileSystem& files, const std::string& path, std::string_view section);

// The same over the file's bytes.
std::vector<std::string> SectionKeyListOfText(std::string_view fileBytes, std::string_view section);

}  // namespace corvalin::monitor
