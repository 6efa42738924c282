#pragma once
// What to do when the structure file cannot be opened at start-up: one line that the
// editor prints after the run-time error message, which itself stays as it is.

#include <string>

#include "storage/input_file.hpp"

namespace areaedit {

// The hint for open failure number on path opened for mode, or "" when there is
// nothing the user could simply do: a missing file is made by areactl init, a file
// that can be read but not written is opened by --read-only, and one that cannot be
// read is told why, as the system says it.
std::string LoadOpenHint(int number, const std::string& path, OpenFor mode);

// The hint for a read of the opened file that failed with number: a file that ends
// too early (error 100) is told what areactl check and areactl fix do about it; "" for
// any other number.
std::string LoadReadHint(int number, const std::string& path);

// The words to type after a command for path: nothing for the editor's own default,
// so that a hint reads as the plain command.
std::string PathArgument(const std::string& path);

}  // namespace areaedit
