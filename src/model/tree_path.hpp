#pragma once
// Naming an entry from outside the editor: "@17" for slot 17, or the names from the
// MainDirectory down joined with '/' ("Games/Arcade"), each written in UTF-8 for its
// code page 437 bytes. "" and "/" name the MainDirectory.

#include <string_view>
#include <vector>

#include "model/entry_table.hpp"

namespace areaedit {

// Every entry in use that path names, in slot order: none when nothing matches, more
// than one when names repeat. A name that holds '/' cannot be named this way, only by
// its slot. The MainDirectory comes back as MainDirectory.
std::vector<EntryIndex> FindTreePath(std::string_view path, const EntryTable& table);

}  // namespace areaedit
