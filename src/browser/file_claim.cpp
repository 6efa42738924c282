#include "browser/file_claim.hpp"

#include <ostream>

#include "browser/load_hints.hpp"
#include "console/runtime_error.hpp"

namespace areaedit {

int ClaimForEditing(EditorState& state, std::ostream& err) {
  if (state.Options.ReadOnly) return 0;
  if (state.folder.Open(state.Options.Path) != 0) return 0;
  const LockResult lock = state.folder.LockForWriting();
  if (lock.Outcome != LockOutcome::HeldElsewhere) return 0;
  // The lock is the folder's: the holder may be writing another structure file there, so
  // the message says the folder is held rather than that this file is open.
  const std::string path = Printable(state.Options.Path);
  err << "areaedit: another program";
  if (lock.Holder > 0) err << " (process " << lock.Holder << ")";
  err << " holds the folder of " << path << " for writing, one writer at a time, so " << path
      << " is not opened for editing; 'areaedit --read-only" << PathArgument(state.Options.Path)
      << "' opens it for reading only.\n";
  return kLockHeldExitCode;
}

}  // namespace areaedit
