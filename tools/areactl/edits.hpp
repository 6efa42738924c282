#pragma once
// The changes that add, rm, mv, rename and renumber make to a table, each allowing
// what the editor's command allows and refusing what it refuses. A refusal changes
// nothing and comes back as a sentence; success as "".

#include <cstdint>
#include <string>
#include <string_view>

#include "model/branch_edit.hpp"
#include "model/entry_table.hpp"

namespace areaedit::areactl {

// A list number as the editor reads one (decimal or $ and hexadecimal digits, an
// optional sign, leading blanks): for a new list as M asks for it, at most 4
// characters; for renumber any number of 16 bits, which C would cut to its low 16 bits.
bool ParseListNumber(std::string_view text, bool forNewList, int16_t& number, std::string& error);

// Makes an entry under parent as M does: refused where CheckMake refuses (a full table,
// 20 children in parent), else in the lowest free slot, with former children of that
// slot detached. listNumber only for a list.
std::string AddEntry(EntryTable& table, EntryIndex parent, const NameText& name, bool isDirectory,
                     int16_t listNumber, EntryIndex& slot);

// Moves entry into target (0 for the MainDirectory): only its Parent changes.
std::string MoveTo(EntryTable& table, EntryIndex entry, EntryIndex target);

}  // namespace areaedit::areactl
