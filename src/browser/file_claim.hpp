#pragma once
// One writer at a time: an editor that may save holds its folder's write lock from
// before the terminal is touched until the process ends. The lock lives in the open
// folder, not on disk, so a crash or a kill leaves nothing behind, and the save's
// rename (a new inode for the file) cannot fool it. Readers take no lock.

#include <iosfwd>

#include "browser/editor.hpp"

namespace areaedit {

// Another process holds the folder's write lock (sysexits' EX_TEMPFAIL: try again).
inline constexpr int kLockHeldExitCode = 75;

// Opens the structure file's folder into state.folder and takes its write lock, unless
// the run is read-only. 0 when the editor may go on: with the lock, or without one
// where the folder cannot be opened (the load then stops with its run-time error, as
// it would have) or its file system has no locks (the save still checks that the file
// is the one loaded). kLockHeldExitCode, after a message on err that names the file
// and the holder where the system tells it, when another process holds the lock.
int ClaimForEditing(EditorState& state, std::ostream& err);

}  // namespace areaedit
