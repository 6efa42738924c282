#include "terminal/tty_handover.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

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

// Whether the process group owns the terminal. A terminal that is not the process's
// controlling one has no job control, and is as good as owned.
bool InForeground(int terminal) {
  const pid_t owner = tcgetpgrp(terminal);
  return owner < 0 || owner == getpgrp();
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

// Continued after a stop: the terminal is taken again only in the foreground. Continued
// in the background (bg), the process stops again with SIGTTOU, as the kernel stops a
// background job that touches the terminal, and the next SIGCONT looks again. The
// signal is held until the handler returns, and stops the process then.
void TakeAgainInForeground() {
  if (!InForeground(handover.input)) {
    raise(SIGTTOU);
    return;
  }
  leftForStop = 0;
  TakeAgain();
}

void Install(int signal, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | flags;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Faults the CPU raises: returning from the handler runs the faulting instruction again.
bool IsCpuFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP;
}

// Every signal whose action ends the process: the terminal back, then the signal's
// previous action (the default, or a sanitizer's report). A fault raised by the CPU
// happens again on return, under that action; any other signal is raised again.
void OnFatal(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  RemovePendingFile();  // a save's temporary file, if the signal came in the middle of one
  GiveTerminalBack();
  sigaction(signal, &handover.previous[signal], nullptr);
  if (!IsCpuFault(signal) || info == nullptr || info->si_code <= 0) raise(signal);
  errno = saved;
}

// Hands the terminal to the shell for a stop; it is taken again on continuing.
void GiveBackForStop() {
  if (taken == 0) return;
  GiveTerminalBack();
  leftForStop = 1;
}

// SIGTSTP: hand the terminal to the shell for the stop. When the process group is
// orphaned the stop does not happen, and the terminal is taken back at once.
void OnStop(int, siginfo_t*, void*) {
  const int saved = errno;
  GiveBackForStop();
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
  if (leftForStop) TakeAgainInForeground();
  errno = saved;
}

// SIGCONT. After a stop through OnStop the terminal waits to be taken again; the
// handler runs within OnStop's stop too, and whichever comes first takes it. After a
// stop that did not pass through OnStop (SIGSTOP) the shell may have reset the mode and
// drawn over the screen: in the foreground the terminal is taken again; in the
// background the process stops again and leaves the terminal to the shell (an end
// meanwhile still gives back what the editor took).
void OnContinue(int, siginfo_t*, void*) {
  const int saved = errno;
  if (leftForStop) {
    TakeAgainInForeground();
  } else if (taken) {
    if (InForeground(handover.input)) {
      TakeAgain();
    } else {
      raise(SIGTTOU);
    }
  }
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
  // Past the file size limit a write fails with EFBIG, which the save reports as a full
  // disk, instead of the signal ending the editor in the middle of the save.
  signal(SIGXFSZ, SIG_IGN);
  // A signal the user's shell or nohup ignored stays ignored.
  for (int signal :
       {SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF}) {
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

// Stops the process group until it owns the terminal; false when it never can. The
// stop is the kernel's own: tcdrain changes nothing, and from the background the kernel
// answers it by stopping the group with SIGTTOU (the call goes on when the group is
// continued, and the loop looks again), or with EIO when the group is orphaned and no
// shell is left to bring it to the foreground. A SIGTTOU sent with kill would be dropped
// in an orphaned group, and the loop would spin. With SIGTTOU ignored nothing can stop
// the process, and it must not take the terminal from the background either.
bool AwaitForeground(int terminal) {
  if (InForeground(terminal)) return true;
  if (IgnoredAtStart(SIGTTOU)) return false;
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTTOU);
  sigprocmask(SIG_UNBLOCK, &stop, &before);  // a mask inherited from the parent
  bool owned = true;
  while (owned && !InForeground(terminal)) {
    owned = tcdrain(terminal) == 0 || errno == EINTR;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return owned;
}

bool Keep(char (&buffer)[kMaxSequence], size_t& length, std::string_view bytes) {
  if (bytes.size() > kMaxSequence) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  length = bytes.size();
  return true;
}

}  // namespace

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    length -= static_cast<size_t>(written);
  }
}

Takeover TakeTerminal(int input, int output, std::string_view enter, std::string_view leave) {
  if (taken) return Takeover::Taken;
  handover.input = input;
  handover.output = output;
  if (!Keep(handover.enter, handover.enterLength, enter) ||
      !Keep(handover.leave, handover.leaveLength, leave)) {
    errno = EINVAL;
    return Takeover::Failed;
  }
  if (handover.wake[0] < 0 && pipe2(handover.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Takeover::Failed;
  }
  if (!AwaitForeground(input)) return Takeover::InBackground;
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
  // Looked at again with every signal held, SIGTTOU too: the shell may have taken the
  // terminal back since (Ctrl-Z, then bg), and the mode is found and set only in the
  // foreground, where it is the user's and not the shell's own line editing mode.
  while (!InForeground(input)) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!AwaitForeground(input)) return Takeover::InBackground;
    sigprocmask(SIG_BLOCK, &all, &before);
  }
  bool set = tcgetattr(input, &handover.found) == 0;
  if (set) {
    handover.raw = handover.found;
    cfmakeraw(&handover.raw);
    handover.raw.c_cc[VMIN] = 1;
    handover.raw.c_cc[VTIME] = 0;
    set = tcsetattr(input, TCSANOW, &handover.raw) == 0;
  }
  if (set) {
    WriteAll(output, handover.enter, handover.enterLength);
    taken = 1;
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return set ? Takeover::Taken : Takeover::Failed;
}

bool TerminalHeld() {
  return taken != 0 && InForeground(handover.input);
}

void GiveTerminalBack() {
  // Signals are held off so that a handler cannot find the terminal half given back;
  // SIGTTOU among them, so that in the background the restore is neither stopped nor
  // refused.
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
  if (!handover.stopHandled) return;
  // Ctrl-Z read as a key stops what the terminal's own Ctrl-Z stops: the whole
  // foreground process group. Raised on the editor alone, a wrapper that started it
  // (sh -c, a menu script) went on waiting, and the shell never got its prompt back.
  // The terminal is given back before the group hears of it, so that the shell's
  // "Stopped" is not written onto the editor's screen; the editor's own stop waits
  // until then.
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  GiveBackForStop();
  kill(0, SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);  // OnStop runs, and the process stops
}

void EndAfterHangUp() {
  RemovePendingFile();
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
