#pragma once
// What to do when the structure file cannot be opened at start-up: one line that the
// editor prints after the run-time error message, which itself stays as it is.

#include <string>

#include "storage/input_file.hpp"

namespace areaedit {

// The hint for open failure number on path opened for mode, or "" when there is
// nothing the user could simply do: a missing file is made by areactl init, and a file
// that can be read but not written is opened by --read-only.
std::string LoadOpenHint(int number, const std::string& path, OpenFor mode);

// The words to type after a command for path: nothing for the editor's own default,
// so that a hint reads as the plain command.
std::string PathArgument(const std::string& path);

}  // namespace areaedit
