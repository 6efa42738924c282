#pragma once
// The editor's command line: areaedit [--read-only] [PATH], --help and --version, and
// areaedit --svg [--directory TREEPATH] [PATH] for a picture of the screen. It
// is read whole, and PATH looked at, before the terminal is touched, so that a wrong
// command line leaves the terminal as it was.

#include <string>

#include "application/editor.hpp"

namespace areaedit {

// A wrong option or PATH, as sysexits' EX_USAGE.
inline constexpr int kUsageExitCode = 64;

// What the command line asks for: the editor with Options, or, when RunEditor is
// false, the end of the program with ExitCode (after --help, --version or a wrong
// command line, whose text has been written already).
struct CommandLine {
  bool RunEditor = false;
  int ExitCode = 0;
  EditorOptions Options;
  // --svg: instead of the editor, its first screen as SVG on standard output, showing
  // PictureDirectory (--directory; "" for the MainDirectory).
  bool Picture = false;
  std::string PictureDirectory;
};

// Help and version are added to out, a wrong command line's message and usage to err,
// for the caller to write.
CommandLine ReadCommandLine(int argc, const char* const* argv, std::string& out, std::string& err);

}  // namespace areaedit
