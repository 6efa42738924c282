// areaedit: the full-screen editor of the download area's directory structure, in
// "vaskfile.dat" in the current folder unless the command line names another file.

#include <cerrno>
#include <cstdio>
#include <string>

#include "application/closing_line.hpp"
#include "application/editor.hpp"
#include "application/file_claim.hpp"
#include "command_line/command_line.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "picture/first_screen.hpp"
#include "storage/change_log.hpp"
#include "terminal/real_terminal.hpp"
#include "terminal/terminal_profile.hpp"

namespace {

// Writes what the program has to say and ends it with code, or, where standard output
// does not take it all (a full disk under --svg > screen.svg), says so and ends with
// the run-time error's number instead: a cut-off picture must not look like success.
// Standard output first, as a program that writes both would have flushed it first.
int WriteOutAndEnd(const std::string& out, const std::string& err, int code) {
  const bool written =
      std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
  const int failure = errno;
  std::fwrite(err.data(), 1, err.size(), stderr);
  if (written) return code;
  std::fputs("areaedit: standard output could not be written\n", stderr);
  return failure == ENOSPC ? areaedit::error::DiskFull : areaedit::error::WriteFault;
}

}  // namespace

// The editor writes with stdio, not iostreams: those would construct their locale at
// every start, touching 0.7 MB of code that nothing else needs.
int main(int argc, char** argv) {
  // The whole command line is read before the terminal is touched.
  std::string out, err;
  const areaedit::CommandLine command = areaedit::ReadCommandLine(argc, argv, out, err);
  if (!command.RunEditor) return WriteOutAndEnd(out, err, command.ExitCode);
  if (command.Picture) {
    const int code =
        areaedit::WriteFirstScreenSvg({command.Options.Path, command.PictureDirectory}, out, err);
    return WriteOutAndEnd(out, err, code);
  }
  // So is a terminal that cannot show the picture, before anything is claimed.
  const std::string cannotDraw = areaedit::WhyTerminalCannotDraw(areaedit::EnvironmentOfProcess());
  if (!cannotDraw.empty()) {
    std::fputs(("areaedit: " + cannotDraw + "\n").c_str(), stderr);
    return 1;
  }
  // A second writer is refused before the terminal is touched, too.
  areaedit::SetSaveInvocation("areaedit", argc, argv, false);
  areaedit::EditorState state;
  state.Options = command.Options;
  if (int code = areaedit::ClaimForEditing(state, stderr)) return code;
  auto terminal = areaedit::OpenRealTerminal();
  areaedit::AttachTerminal(terminal.get());
  const areaedit::SaveReport saved = areaedit::RunEditor(state);
  areaedit::EndProgram(saved.ExitCode, areaedit::DescribeSave(saved));
}
