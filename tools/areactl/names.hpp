#pragma once
// Names and paths as a script gives them: UTF-8 text turned into code page 437 bytes,
// and PATH, the names from the MainDirectory joined with '/', or "@slot".

#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.hpp"  // Utf8ToCp437, for every caller of these names
#include "model/entry_table.hpp"
#include "model/tree_path.hpp"  // PathOf, Labelled, Quoted

namespace areaedit::areactl {

// "U+20AC".
std::string CodePoint(char32_t u);

// A name for a new or renamed entry: at most 25 code page 437 bytes, no control
// characters. False with error saying why.
bool NameFromText(std::string_view text, NameText& name, std::string& error);

struct Resolved {
  EntryIndex entry = MainDirectory;
  std::string error;  // empty when entry was found
};

// The in-use entry, reachable from the MainDirectory, that path names among slots 1 to
// count. "@N" names slot N. Names match byte for byte. More than one match, or a match
// through a name holding '/', is refused with every candidate and its slot. When
// mainAllowed, "/" and "@0" name the MainDirectory.
Resolved ResolvePath(const EntryTable& table, int count, std::string_view path, bool mainAllowed);

}  // namespace areaedit::areactl
