#include "console/runtime_error.hpp"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "model/cp437.hpp"
#include "pending/pending_file.hpp"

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

std::string Printable(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    char32_t u = 0;
    const int length = DecodeUtf8(text, u);
    const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFD;
    if (control) {
      out += '?';
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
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
