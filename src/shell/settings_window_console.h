// The settings form on a text console, for hosts without windows (the dev host): the same
// controls, texts and two actions, driven by one command per line. The console speaks UTF-8;
// what is typed reaches the data files as code page 936.
#pragma once

#include <istream>
#include <ostream>

#include "datafiles/data_files.h"

namespace corvalin::shell {

// Shows the form on `out` and reads commands from `in` until "close" or the end of input:
//   edit TEXT    the edit box now holds TEXT (everything after "edit "; "edit" alone empties it)
//   设置 | set    the button: saves the edit box's text
//   1, 2         chooses that item of the list
void runSettingsConsole(const datafiles::DataFolder& folder, std::istream& in, std::ostream& out);

}  // namespace corvalin::shell
