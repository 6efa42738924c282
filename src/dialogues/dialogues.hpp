#pragma once
// The dialogues of M, D, E and C, the commands that ask before they change the tree.
// Each draws its own prompts, reads keys or lines, changes the EntryTable in place and
// returns; its command in application/commands/ (make, delete, edit_name,
// change_list_number) runs it and records its change for U, and the selection loop then
// lists the directory again.

#include <cstdint>

#include "model/entry_table.hpp"

namespace areaedit {

// M: a new directory or list under currentDirectory, in the slot FirstFreeSlot names.
void MakeEntry(EntryTable& table, EntryIndex currentDirectory);
// Reads a list number at the cursor until one of at most 4 characters is typed.
void AskListNumber(int16_t& listNumber);
// D: entry and its whole branch, after a yes/no question when confirm is set. count and
// selection only place the question on the selected line.
void DeleteEntry(EntryIndex entry, EntryTable& table, int16_t count, int16_t selection,
                 bool confirm);
// E: the entry's Name, edited in place on its line of the list panel, cell row lineY.
void EditName(EntryIndex entry, EntryTable& table, int16_t lineY);
// C: the entry's ListNumber, edited as text on its line of the list panel, cell row lineY.
void EditListNumber(EntryIndex entry, EntryTable& table, int16_t lineY);

}  // namespace areaedit
