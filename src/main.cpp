// areaedit: the full-screen editor of the download area's directory structure, in
// "vaskfile.dat" in the current folder unless the command line names another file.

#include <iostream>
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

int main(int argc, char** argv) {
  // The whole command line is read before the terminal is touched.
  const areaedit::CommandLine command = areaedit::ReadCommandLine(argc, argv, std::cout, std::cerr);
  if (!command.RunEditor) {
    std::cout.flush();
    return command.ExitCode;
  }
  if (command.Picture) {
    return areaedit::WriteFirstScreenSvg({command.Options.Path, command.PictureDirectory},
                                         std::cout, std::cerr);
  }
  // So is a terminal that cannot show the picture, before anything is claimed.
  const std::string cannotDraw = areaedit::WhyTerminalCannotDraw(areaedit::EnvironmentOfProcess());
  if (!cannotDraw.empty()) {
    std::cerr << "areaedit: " << cannotDraw << "\n";
    return 1;
  }
  // A second writer is refused before the terminal is touched, too.
  areaedit::SetSaveInvocation("areaedit", argc, argv, false);
  areaedit::EditorState state;
  state.Options = command.Options;
  if (int code = areaedit::ClaimForEditing(state, std::cerr)) return code;
  auto terminal = areaedit::OpenRealTerminal();
  areaedit::AttachTerminal(terminal.get());
  const areaedit::SaveReport saved = areaedit::RunEditor(state);
  areaedit::EndProgram(saved.ExitCode, areaedit::DescribeSave(saved));
}
