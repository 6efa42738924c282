#pragma once
// The user's terminal as the process found it and as the editor uses it, held where
// signal handlers reach it, so that every way the process ends gives it back: the
// normal end, a stop by error or by Ctrl-Break, SIGTERM, SIGHUP, SIGQUIT, a crash.
// Ctrl-Z hands it over to the shell for the time the process is stopped.

#include <string_view>

namespace areaedit {

// Takes the terminal: raw mode on input (so that Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z
// arrive as bytes), then enter on output; leave is what gives the screen back. Installs
// the signal handlers. False when input's mode cannot be read or set.
bool TakeTerminal(int input, int output, std::string_view enter, std::string_view leave);

// Sends leave, restores the mode found at the start and drops typed keys not yet read,
// so that they do not spill onto the shell's line. Safe to call more than once and
// from a signal handler.
void GiveTerminalBack();

// Ctrl-Z: gives the terminal back, stops the process and takes the terminal again
// when the process is continued. Does nothing when SIGTSTP was ignored at the start.
void SuspendProcess();

// The terminal has gone (end of input, an input error): gives it back as far as that
// is possible and ends the process as SIGHUP would.
[[noreturn]] void EndAfterHangUp();

// Readable when a signal wants the key wait's attention.
int SignalWakeDescriptor();

struct SignalEvents {
  bool Resized = false;      // SIGWINCH
  bool Resumed = false;      // continued after a stop: the screen must be painted anew
  bool Interrupted = false;  // SIGINT from outside: Ctrl-Break
};
// The events since the last call; empties the wake descriptor.
SignalEvents TakeSignalEvents();

}  // namespace areaedit
