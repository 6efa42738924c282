#pragma once
// One writer at a time: an editor that may save holds the structure file's write lock
// (storage/write_lock.hpp) from before the terminal is touched until the process ends.
// The lock lives in the open file, not on disk, so a crash or a kill leaves nothing
// behind, and the save passes it to the new file it renames into place. Readers take
// no lock.

#include <cstdio>

#include "application/editor.hpp"
#include "storage/write_lock.hpp"  // kLockHeldExitCode

namespace areaedit {

// Opens the structure file's folder into state.folder and takes the file's write lock,
// waiting as the options say, unless the run is read-only. 0 when the editor may go on: with the
// lock, or without one where the folder cannot be opened (the load then stops with its run-time
// error, as it would have), its file system has no locks or a reader's lock is in the way (the
// save still checks that the file is the one loaded; state.Unlocked is set, and the panel says
// so). kLockHeldExitCode, after a message on err that names the file and the holder
// where the system tells it, when another process holds the lock. A wait is told on err
// when it begins, at once.
int ClaimForEditing(EditorState& state, std::FILE* err);

}  // namespace areaedit
