/*
 * Turns one attempt at the write lock into a go-ahead or an exit code, leaving the reason for a
 * refusal on err and the unlocked case in state.
 */
#include "application/file_claim.hpp"

#include <string>

#include "application/load_hints.hpp"
#include "console/runtime_error.hpp"
#include "storage/write_lock.hpp"

namespace areaedit {

int ClaimForEditing(EditorState& state, std::FILE* err) {
  if (state.Options.ReadOnly) return 0;
  // A true result means the folder did not open; Unlocked then stays as it was.
  if (state.folder.Open(state.Options.Path)) return 0;
  const std::string& path = state.Options.Path;
  const int wait = state.Options.WaitSeconds;
  // Told on the terminal's own lines, before the editor takes the screen.
  const LockResult lock = state.folder.LockForWriting(wait, [&](const LockResult& held) {
    std::fputs(("areaedit: " + LockWaitText(held, path, wait) + "\n").c_str(), err);
    // The wait follows this message, so a buffered err could otherwise hold it back until the wait
    // is over.
    std::fflush(err);
  });
  state.Unlocked = GoesOnUnlocked(lock);
  if (lock.Outcome != LockOutcome::HeldElsewhere) return 0;
  std::string refusal = "areaedit: " + LockHolderText(lock.Holders, path) + " holds " +
                        Printable(path) +
                        " for writing, one writer at a time, so it is not opened for editing; "
                        "'areaedit --read-only" +
                        PathArgument(path) + "' opens it for reading only";
  // Only a run that did not wait is told about --wait; the other reads how long it waited.
  if (wait == kNoWait) {
    refusal += ", and 'areaedit --wait" + PathArgument(path) + "' waits for it.\n";
  } else {
    refusal += "; " + WaitedText(wait) + ".\n";
  }
  std::fputs(refusal.c_str(), err);
  return kLockHeldExitCode;
}

}  // namespace areaedit
