/*
 * Compares two tables slot by slot and keeps the slots that differ as one step of a linear
 * history. Undo moves the applied count down and copies the old slots in; redo copies the new ones
 * and moves it up. Whole slots are overwritten, so table must stand as the last recorded, undone
 * or redone step left it.
 */
#include "model/change_history.hpp"

#include <cstring>
#include <type_traits>

namespace areaedit {

namespace {

// Slots are compared byte for byte, so every byte must be a field's, not padding.
static_assert(std::has_unique_object_representations_v<Entry>);

bool SameBytes(const Entry& a, const Entry& b) {
  return std::memcmp(&a, &b, sizeof(Entry)) == 0;
}

}  // namespace

bool RecordChange(ChangeHistory& history, const EntryTable& before, const EntryTable& after,
                  EntryIndex directory, EntryIndex entry) {
  Change change{directory, entry, {}};
  for (int i = 1; i <= kSlotCount; ++i) {
    if (!SameBytes(before[i], after[i])) {
      change.slots.push_back({static_cast<EntryIndex>(i), before[i], after[i]});
    }
  }
  if (change.slots.empty()) return false;
  // With 3 changes and 1 undone, applied is 2, so the third is dropped here.
  history.changes.resize(history.applied);
  history.changes.push_back(std::move(change));
  history.applied = history.changes.size();
  return true;
}

const Change* UndoChange(ChangeHistory& history, EntryTable& table) {
  if (history.applied == 0) return nullptr;
  const Change& change = history.changes[--history.applied];
  for (const SlotChange& slot : change.slots) table[slot.slot] = slot.before;
  // Points into history.changes, so it must not be used after the next RecordChange.
  return &change;
}

const Change* RedoChange(ChangeHistory& history, EntryTable& table) {
  if (history.applied == history.changes.size()) return nullptr;
  const Change& change = history.changes[history.applied++];
  for (const SlotChange& slot : change.slots) table[slot.slot] = slot.after;
  return &change;
}

}  // namespace areaedit
