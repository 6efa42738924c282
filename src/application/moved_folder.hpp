#pragma once
// The board's folder moved or replaced under a running editor (renamed away, another
// made at its path). The board's programs read the file at the path the editor was
// given, so a Replace writes there where that is sound: the path walked again by the
// rules of the first open (no link of another user's is followed), to a folder and a
// file owned as the loaded ones were (or by root), under the write lock of the file
// found there. Anywhere else, a folder or a file that another user put at the path
// would be given the run's tree, so Replace then writes the loaded file in the folder
// that moved, and the question says so.

#include <string>

#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

enum class PathNow {
  Writable,      // atPath is open: the file there may be replaced
  LoadedFolder,  // the path leads to the loaded folder again (it was moved back)
  Elsewhere,     // nothing there, a link that is not followed, or another owner's
};

// Opens into atPath the folder that loaded's path leads to now, and tells whether the
// file there may be replaced in place of the loaded one.
PathNow LookAtPath(const StructureFolder& loaded, StructureFolder& atPath);

// Takes atPath's write lock and remembers the file its name holds now, with its first
// bytes, as a load does, so that the save replaces that file and no later one.
// Outcome::LockHeld where another writer holds it; why says what went wrong.
[[nodiscard]] Status ClaimFileAtPath(StructureFolder& atPath, std::string& why);

}  // namespace areaedit
