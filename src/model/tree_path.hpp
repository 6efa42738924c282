#pragma once
// Naming an entry from outside the editor: "@17" for slot 17, or the names from the
// MainDirectory down joined with '/' ("Games/Arcade"), each written in UTF-8 for its
// code page 437 bytes. "" and "/" name the MainDirectory.

#include <string>
#include <string_view>
#include <vector>

#include "model/entry_table.hpp"

namespace areaedit {

// Every entry in use that path names, in slot order: none when nothing matches, more
// than one when names repeat. A name that holds '/' cannot be named this way, only by
// its slot. The MainDirectory comes back as MainDirectory.
std::vector<EntryIndex> FindTreePath(std::string_view path, const EntryTable& table);

// The names from the MainDirectory down to entry joined with '/', in UTF-8; "" for the
// MainDirectory. entry must be reachable from the MainDirectory.
std::string PathOf(const EntryTable& table, EntryIndex entry);

// "Games/Arcade  [slot 17, list 11]": a path with what it names.
std::string Labelled(const EntryTable& table, EntryIndex entry);

// A name in double quotes, in UTF-8, control bytes as their glyphs and NUL as U+2400.
std::string Quoted(const NameText& name);

}  // namespace areaedit
