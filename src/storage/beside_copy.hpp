#pragma once
// A copy of the run's tree in a new file of its own, for when the structure file may not
// be written over: beside it where the folder allows, else in the user's own folder, so
// that the tree is never left nowhere.

#include <cstdint>
#include <span>
#include <string>

#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

struct BesideCopy {
  bool Tried = false;  // WriteCopyBeside ran
  Status Result;       // Done once the copy is on disk
  std::string Path;    // where it is, as a path for messages
  // Why it is not beside the file ("" when it is): the folder's real answer, such as
  // "the folder may not be written" or "every name tried is taken by other files".
  std::string NotBeside;
  std::string Name;  // the copy's name in the file's folder, when it is beside the file
  bool Written() const { return Tried && !Result; }
};

// Writes bytes, flushed, to the first of "vaskfile-1.dat" to "vaskfile-1000.dat" (for
// "vaskfile.dat") that nothing has in the folder, made exclusively, never through a
// link. Where none can be made there: the same names in $HOME, and where that fails too
// a fresh private folder under /tmp. Result fails only when all three did.
BesideCopy WriteCopyBeside(const StructureFolder& folder, std::span<const uint8_t> bytes);

// A damaged file's bytes as they were found when it was loaded, kept before a save
// replaces the file, as "vaskfile-damaged-1.dat" and on (for "vaskfile.dat"), made
// exclusively and never through a link; name is the new file's name in the folder.
[[nodiscard]] Status CopyDamagedAsFound(const StructureFolder& folder,
                                        std::span<const uint8_t> found, std::string& name);

// Removes a copy made beside the file by WriteCopyBeside, once the file itself holds the
// tree; a copy elsewhere stays, as the message that named it may be all the user has.
void RemoveBesideCopy(const StructureFolder& folder, const BesideCopy& copy);

// Whether the folder's name now holds a regular file, or nothing: what a save may
// replace. A symbolic link put there is never written through, nor anything but a file.
bool NameReplaceable(const StructureFolder& folder);

// True when anything, a dangling link included, has that path.
bool PathExists(const std::string& path);
// Whether path is a regular file that this process can open for reading.
bool ReadableFile(const std::string& path);

}  // namespace areaedit
