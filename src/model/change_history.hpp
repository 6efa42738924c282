#pragma once
// Undo and redo over the EntryTable. A change is kept as the slots it altered, each
// whole as it was before and after, so taking it back restores every byte of every
// slot, stale bytes of a name and the fields of free slots included.

#include <cstddef>
#include <vector>

#include "model/entry_table.hpp"

namespace areaedit {

struct SlotChange {
  EntryIndex slot = 0;
  Entry before;
  Entry after;
};

struct Change {
  EntryIndex directory = MainDirectory;  // the directory being viewed when it was made
  EntryIndex entry = 0;                  // the entry it concerned
  std::vector<SlotChange> slots;         // ascending slot order
};

struct ChangeHistory {
  std::vector<Change> changes;
  size_t applied = 0;  // changes[0 .. applied) are in the table; the rest can be redone
};

// Keeps the difference between before and after as the newest change, dropping what
// could still be redone. Returns false, and keeps nothing, when no slot differs.
bool RecordChange(ChangeHistory& history, const EntryTable& before, const EntryTable& after,
                  EntryIndex directory, EntryIndex entry);

// Puts back the slots of the newest applied change, or makes the oldest undone one
// again; returns that change, or nullptr when there is none.
const Change* UndoChange(ChangeHistory& history, EntryTable& table);
const Change* RedoChange(ChangeHistory& history, EntryTable& table);

}  // namespace areaedit
