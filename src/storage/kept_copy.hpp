#pragma once
// Files kept beside the structure file under names that nothing has yet, for bytes that
// must not be lost when the file itself cannot, or must not yet, be written: the tree
// of a run that could not be saved over the file, and a damaged file as it was found
// before a save replaces it. No save ever writes to such a name again.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "storage/structure_folder.hpp"

namespace areaedit {

// Writes bytes, flushed, to a new file in the folder of the structure file, named after
// it: "vaskfile-1.dat", "vaskfile-2.dat" and on for an empty tag, "vaskfile-damaged-1.dat"
// and on for the tag "damaged". The name is created exclusively and never through a
// link, so whatever already lies in the folder under a name is left alone and the next
// number is tried. On success name holds the new file's name in the folder; on failure
// nothing is left behind and the error number comes back.
[[nodiscard]] int WriteBeside(const StructureFolder& folder, std::string_view tag,
                              std::span<const uint8_t> bytes, std::string& name);

// A damaged file's bytes as they were found when it was loaded, kept before a save
// replaces the file ("vaskfile-damaged-N.dat"): the save writes only what it could
// load, and the rest must survive it.
[[nodiscard]] int KeepAsFound(const StructureFolder& folder, std::span<const uint8_t> found,
                              std::string& name);

}  // namespace areaedit
