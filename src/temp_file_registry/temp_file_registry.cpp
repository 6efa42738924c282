#include "temp_file_registry/temp_file_registry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace areaedit {

namespace {

// Fixed storage and a flag of sig_atomic_t, so that a signal handler reads them
// without allocating or locking. The flag is cleared before the entry changes, so a
// handler never acts on a half-copied one.
enum Kind : int { kNothing, kNamedFile, kRewrite };
volatile std::sig_atomic_t pendingKind = kNothing;
int pendingFd = -1;
char pendingName[NAME_MAX + 1];
const uint8_t* pendingBytes = nullptr;
size_t pendingLength = 0;

void PutBack(int fd, const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t moved = pwrite(fd, bytes + done, length - done, static_cast<off_t>(done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    done += static_cast<size_t>(moved);
  }
  if (ftruncate(fd, static_cast<off_t>(length)) != 0) {
    // Nothing more can be done while the program ends.
  }
  fsync(fd);
}

void OnEndingSignal(int signal) {
  const int saved = errno;
  RemovePendingFile();
  std::signal(signal, SIG_DFL);
  raise(signal);
  errno = saved;
}

}  // namespace

void SetPendingFile(int folderFd, const char* name) {
  pendingKind = kNothing;
  const size_t length = std::strlen(name);
  if (length >= sizeof pendingName) return;  // no such name can have been created
  std::memcpy(pendingName, name, length + 1);
  pendingFd = folderFd;
  pendingKind = kNamedFile;
}

void SetPendingRewrite(int fd, const uint8_t* oldBytes, size_t length) {
  pendingKind = kNothing;
  pendingFd = fd;
  pendingBytes = oldBytes;
  pendingLength = length;
  pendingKind = kRewrite;
}

void ClearPendingFile() {
  pendingKind = kNothing;
}

void RemovePendingFile() {
  const int kind = pendingKind;
  pendingKind = kNothing;
  if (kind == kNamedFile) unlinkat(pendingFd, pendingName, 0);
  if (kind == kRewrite) PutBack(pendingFd, pendingBytes, pendingLength);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigfillset(&held);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&held, fault);
  }
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void RemovePendingFileOnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace areaedit
