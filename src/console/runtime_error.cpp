#include "console/runtime_error.hpp"

#include <cstdio>
#include <cstdlib>

#include "console/console.hpp"

namespace areaedit {

std::string_view FormatRuntimeError(int number, ErrorSite where, char (&buffer)[40]) {
  const int length = std::snprintf(buffer, sizeof buffer, "Runtime error %03d at %04X:%04X.\r\n",
                                   number, where.Segment, where.Offset);
  return {buffer, static_cast<size_t>(length)};
}

void EndProgram(int exitCode, std::string_view farewell) {
  // A failure while showing the last frame ends up here again; the second time the
  // frame is skipped so that the program still ends.
  static bool ending = false;
  Terminal& terminal = AttachedTerminal();
  if (!ending) {
    ending = true;
    ShowFrame();
  }
  ending = false;
  terminal.Restore();
  terminal.Exit(exitCode, farewell);
  std::abort();  // Exit does not return; this keeps the promise if one ever did
}

void RuntimeErrorStop(int number, ErrorSite where) {
  char buffer[40];
  EndProgram(number, FormatRuntimeError(number, where, buffer));
}

void BreakStop() {
  EndProgram(255, "^C\r\n");
}

}  // namespace areaedit
