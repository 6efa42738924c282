// areaedit: the full-screen editor of the download area's directory structure in
// "vaskfile.dat" in the current folder. It takes no arguments.

#include "browser/editor.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "terminal/real_terminal.hpp"

int main() {
  auto terminal = areaedit::OpenRealTerminal();
  areaedit::AttachTerminal(terminal.get());
  const areaedit::SaveReport saved = areaedit::RunEditor();
  areaedit::EndProgram(0, areaedit::DescribeSave(saved));
}
