#pragma once
// The backup beside the structure file: the contents that a save replaces.

#include <sys/types.h>

#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

// Gives the old contents of the folder's file the backup's name (BackupNameFor) in the
// same folder: a hard link to the old file where the file system has them, which
// needs no room on the disk; a flushed copy of mode mode elsewhere. Only the file that
// the folder remembers is kept: if the name now refers to another, outcome::NameChanged
// and no backup is touched. Where the backup's name holds what a rename may not replace
// (a folder, or in a sticky folder another user's file), Outcome::BackupNameTaken:
// nothing is kept, and the save may go on without a backup.
[[nodiscard]] Status MakeBackup(const StructureFolder& folder, mode_t mode);

// Whether linkat() failed with code because the file system has no hard links, or none
// for this file (a file of another owner under the kernel's link protection, a file at
// its most links): the contents are then copied instead.
bool LinksUnavailable(int code);

// Copies what is left to read of from to to; an error number on failure.
[[nodiscard]] int CopyContents(int from, int to);

}  // namespace areaedit
