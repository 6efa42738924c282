#include "terminal/tty_handover.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"

namespace areaedit {

namespace {

// Everything a signal handler needs, fixed before the first handler is installed and
// kept in plain storage so that it outlives static destruction at exit.
constexpr size_t kMaxSequence = 512;

struct Handover {
  int input = -1;
  int output = -1;
  termios found{};
  termios raw{};
  char enter[kMaxSequence] = {};
  size_t enterLength = 0;
  char leave[kMaxSequence] = {};
  size_t leaveLength = 0;
  int wake[2] = {-1, -1};
  bool stopHandled = false;
  struct sigaction previous[NSIG] = {};
};

Handover handover;
volatile sig_atomic_t taken = 0;
volatile sig_atomic_t leftForStop = 0;  // given back by the stop handler, to be taken again
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t interrupted = 0;

// The alternate signal stack, so that a stack overflow still restores the terminal.
alignas(16) char signalStack[64 * 1024];

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void Wake() {
  const char byte = 1;
  const int saved = errno;
  if (write(handover.wake[1], &byte, 1) < 0) {
    // The pipe is full: a wake is pending anyway.
  }
  errno = saved;
}

void TakeAgain() {
  tcsetattr(handover.input, TCSANOW, &handover.raw);
  WriteAll(handover.output, handover.enter, handover.enterLength);
  taken = 1;
  resumed = 1;
  Wake();
}

void Install(int signal, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// SIGTERM, SIGHUP, SIGQUIT and the crash signals: the terminal back, then the signal's
// previous action (the default, or a sanitizer's report). A fault raised by the CPU
// happens again on return, under that action; a sent signal is sent again.
void OnFatal(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  GiveTerminalBack();
  sigaction(signal, &handover.previous[signal], nullptr);
  if (info == nullptr || info->si_code <= 0 || signal == SIGABRT || signal == SIGTERM ||
      signal == SIGHUP || signal == SIGQUIT) {
    raise(signal);
  }
  errno = saved;
}

// SIGTSTP: hand the terminal to the shell for the stop. When the process group is
// orphaned the stop does not happen, and the terminal is taken back at once.
void OnStop(int, siginfo_t*, void*) {
  const int saved = errno;
  const bool wasTaken = taken != 0;
  GiveTerminalBack();
  leftForStop = wasTaken ? 1 : 0;
  signal(SIGTSTP, SIG_DFL);
  // SIGCONT is let through with the stop, so that its handler runs while the terminal
  // is still marked as left, and leaves the taking back to this one.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigaddset(&stop, SIGCONT);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  Install(SIGTSTP, OnStop, SA_RESTART);
  if (leftForStop) {
    leftForStop = 0;
    TakeAgain();
  }
  errno = saved;
}

// SIGCONT after a stop that did not pass through OnStop (SIGSTOP): the shell may have
// reset the mode and drawn over the screen.
void OnContinue(int, siginfo_t*, void*) {
  const int saved = errno;
  if (taken && !leftForStop) TakeAgain();
  errno = saved;
}

void OnResize(int, siginfo_t*, void*) {
  resized = 1;
  Wake();
}

void OnInterrupt(int, siginfo_t*, void*) {
  interrupted = 1;
  RequestBreak();
  Wake();
}

bool IgnoredAtStart(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

void UseAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t mine{};
  mine.ss_sp = signalStack;
  mine.ss_size = sizeof signalStack;
  sigaltstack(&mine, nullptr);
}

void InstallHandlers() {
  UseAlternateStack();
  // A signal the user's shell or nohup ignored stays ignored.
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    if (IgnoredAtStart(signal)) continue;
    sigaction(signal, nullptr, &handover.previous[signal]);
    Install(signal, OnFatal, SA_ONSTACK);
  }
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigaction(signal, nullptr, &handover.previous[signal]);
    Install(signal, OnFatal, SA_ONSTACK);
  }
  handover.stopHandled = !IgnoredAtStart(SIGTSTP);
  if (handover.stopHandled) Install(SIGTSTP, OnStop, SA_RESTART);
  if (!IgnoredAtStart(SIGINT)) Install(SIGINT, OnInterrupt, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
}

bool Keep(char (&buffer)[kMaxSequence], size_t& length, std::string_view bytes) {
  if (bytes.size() > kMaxSequence) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  length = bytes.size();
  return true;
}

}  // namespace

bool TakeTerminal(int input, int output, std::string_view enter, std::string_view leave) {
  if (taken) return true;
  handover.input = input;
  handover.output = output;
  if (tcgetattr(input, &handover.found) != 0) return false;
  handover.raw = handover.found;
  cfmakeraw(&handover.raw);
  handover.raw.c_cc[VMIN] = 1;
  handover.raw.c_cc[VTIME] = 0;
  if (!Keep(handover.enter, handover.enterLength, enter) ||
      !Keep(handover.leave, handover.leaveLength, leave)) {
    return false;
  }
  if (handover.wake[0] < 0 && pipe2(handover.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // Once only: a second installation would take its own handlers for the previous ones.
  static bool installed = false;
  if (!installed) {
    InstallHandlers();
    std::atexit(GiveTerminalBack);
    installed = true;
  }
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const bool raw = tcsetattr(input, TCSANOW, &handover.raw) == 0;
  if (raw) {
    WriteAll(output, handover.enter, handover.enterLength);
    taken = 1;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return raw;
}

void GiveTerminalBack() {
  // Signals are held off so that a handler cannot find the terminal half given back.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  if (taken) {
    taken = 0;
    WriteAll(handover.output, handover.leave, handover.leaveLength);
    tcsetattr(handover.input, TCSANOW, &handover.found);
    tcflush(handover.input, TCIFLUSH);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SuspendProcess() {
  if (handover.stopHandled) raise(SIGTSTP);
}

void EndAfterHangUp() {
  GiveTerminalBack();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

int SignalWakeDescriptor() {
  return handover.wake[0];
}

SignalEvents TakeSignalEvents() {
  char drain[64];
  while (handover.wake[0] >= 0 && read(handover.wake[0], drain, sizeof drain) > 0) {
  }
  SignalEvents events;
  events.Resized = resized != 0;
  events.Resumed = resumed != 0;
  events.Interrupted = interrupted != 0;
  resized = 0;
  resumed = 0;
  interrupted = 0;
  return events;
}

}  // namespace areaedit
