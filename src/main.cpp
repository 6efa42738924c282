// areaedit: the full-screen editor of the download area's directory structure, in
// "vaskfile.dat" in the current folder unless the command line names another file.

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

// Standard output first, as a program that writes both would have flushed it first.
void WriteOut(const std::string& out, const std::string& err) {
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
}

}  // namespace

// The editor writes with stdio, not iostreams: those would construct their locale at
// every start, touching 0.7 MB of code that nothing else needs.
int main(int argc, char** argv) {
  // The whole command line is read before the terminal is touched.
  std::string out, err;
  const areaedit::CommandLine command = areaedit::ReadCommandLine(argc, argv, out, err);
  if (!command.RunEditor) {
    WriteOut(out, err);
    return command.ExitCode;
  }
  if (command.Picture) {
    const int code =
        areaedit::WriteFirstScreenSvg({command.Options.Path, command.PictureDirectory}, out, err);
    WriteOut(out, err);
    return code;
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
