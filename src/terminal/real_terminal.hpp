#pragma once
// The user's terminal behind the console.

#include <memory>

#include "console/terminal.hpp"

namespace areaedit {

// Takes over the terminal on standard input and output (raw mode, alternate screen)
// until Restore, and installs the signal handlers that give it back on every way out.
// Ends the process with a message on standard error when standard input or output is
// not a terminal: the editor needs one.
std::unique_ptr<Terminal> OpenRealTerminal();

}  // namespace areaedit
