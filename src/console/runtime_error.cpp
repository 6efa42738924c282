#include "console/runtime_error.hpp"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "model/cp437.hpp"

namespace areaedit {

namespace {

// A fixed buffer and a flag of sig_atomic_t, so that a signal handler reads them
// without allocating or locking. The flag is cleared before the path changes, so a
// handler never unlinks a half-copied name.
char pendingPath[PATH_MAX];
volatile std::sig_atomic_t pendingSet = 0;

}  // namespace

void SetPendingFile(const char* path) {
  pendingSet = 0;
  if (path == nullptr || path[0] == '\0') return;
  const size_t length = std::strlen(path);
  if (length >= sizeof pendingPath) return;  // no such path can have been created
  std::memcpy(pendingPath, path, length + 1);
  pendingSet = 1;
}

void RemovePendingFile() {
  if (pendingSet == 0) return;
  pendingSet = 0;
  unlink(pendingPath);
}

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
  EndProgram(255, "^C\r\n" + breakNote);
}

}  // namespace areaedit
