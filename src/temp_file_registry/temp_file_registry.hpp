#pragma once
// What must not outlive the program when it ends half-way through a save: a save's
// named temporary file, or a file being rewritten in place whose old bytes must go
// back. The program may end at any moment of the save (a stop, Ctrl-Break, a signal)
// without running a destructor, so whoever ends it calls RemovePendingFile first.
// One entry at a time: setting another replaces the first.

#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace areaedit {

// name, in the folder open as folderFd, is unlinked if the program ends. The name is
// copied; the folder descriptor must stay open until the entry is cleared.
void SetPendingFile(int folderFd, const char* name);
// fd is being rewritten in place: if the program ends, oldBytes (which must stay valid
// until the entry is cleared) go back into it, it is cut to their length and flushed.
void SetPendingRewrite(int fd, const uint8_t* oldBytes, size_t length);
void ClearPendingFile();

// Acts on the entry, if any, and clears it. Async-signal-safe, so that a signal
// handler that ends the program may call it.
void RemovePendingFile();

// While it lives, the signals that may end the program wait: from the moment a call
// makes a name on disk (a create, a link) until that name is the pending file, a
// handler would find nothing to remove. Faults of the program itself are not held.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld();  // a signal that came meanwhile is delivered now

 private:
  sigset_t previous_;
};

// For programs without a terminal of their own to restore (areactl): interrupt,
// termination and hang-up remove the pending file and then end the process as the
// signal would have.
void RemovePendingFileOnSignals();

}  // namespace areaedit
