#pragma once
// The user's terminal as the process found it and as the editor uses it, held where
// signal handlers reach it, so that every way the process ends gives it back: the
// normal end, a stop by error or by Ctrl-Break, SIGTERM, SIGHUP, SIGQUIT, a crash.
// Ctrl-Z hands it over to the shell for the time the process is stopped.

#include <string_view>

namespace areaedit {

enum class Takeover {
  Taken,
  InBackground,  // the terminal belongs to another job, and the process cannot wait for it
  Failed,        // input's mode cannot be read or set (errno says why)
};

// Takes the terminal: raw mode on input (so that Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z
// arrive as bytes), then enter on output; leave is what gives the screen back. Installs
// the signal handlers. Started in the background, the process first stops until the
// shell brings it to the foreground, as a background job that touches the terminal is
// stopped; nothing is written and the mode is not looked at before then.
Takeover TakeTerminal(int input, int output, std::string_view enter, std::string_view leave);

// Whether the terminal is the editor's to draw on now: taken, and the process in the
// foreground. Not so after a stop until the process is back in the foreground.
bool TerminalHeld();

// Sends leave, restores the mode found at the start and drops typed keys not yet read,
// so that they do not spill onto the shell's line; nothing when the terminal is not
// taken. Safe to call more than once, from a signal handler, and in the background
// (SIGTTOU is held off, so the restore is neither stopped nor refused).
void GiveTerminalBack();

// Ctrl-Z: gives the terminal back, stops the process and takes the terminal again
// when the process is continued in the foreground; continued in the background, it
// stops again. Does nothing when SIGTSTP was ignored at the start.
void SuspendProcess();

// The terminal has gone (end of input, an input error): gives it back as far as that
// is possible and ends the process as SIGHUP would.
[[noreturn]] void EndAfterHangUp();

// Writes all of data to fd, going on after interruptions; stops quietly at the first
// failure. Async-signal-safe.
void WriteAll(int fd, const char* data, size_t length);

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
