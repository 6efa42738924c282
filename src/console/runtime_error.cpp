#include "console/runtime_error.hpp"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cp437.hpp"
#include "console/console.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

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
  RemovePendingFile();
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

void RuntimeErrorStop(int number, ErrorSite where, std::string_view hint) {
  char buffer[40];
  std::string message(FormatRuntimeError(number, where, buffer));
  if (!hint.empty()) {
    message += hint;
    message += "\r\n";
  }
  EndProgram(number, message);
}

namespace {
std::string breakNote(kNothingSavedNote);
}  // namespace

void SetBreakNote(std::string_view note) {
  breakNote = note;
}

void BreakStop() {
  EndProgram(kBreakExitCode, "^C\r\n" + breakNote);
}

}  // namespace areaedit
