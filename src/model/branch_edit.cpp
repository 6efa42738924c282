#include "model/branch_edit.hpp"

namespace areaedit {

namespace {

// One entry whose children are being deleted, and the slot its scan for them goes on
// from once the branch below the current child is gone.
struct PendingEntry {
  EntryIndex entry;
  int16_t nextSlot;
};

void Free(Entry& entry, EntryIndex slot, FreedSlots* freed) {
  if (freed != nullptr && entry.InUse != 0) freed->Slots[freed->Count++] = slot;
  entry.InUse = 0;
  entry.Name.Clear();
}

}  // namespace

EntryIndex FirstFreeSlot(const EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    if (table[i].InUse != 1) return static_cast<EntryIndex>(i);
  }
  return 0;
}

void DetachFormerChildren(EntryTable& table, EntryIndex slot) {
  for (int j = 1; j <= kSlotCount; ++j) {
    if (table[j].Parent == slot) table[j].Parent = kDetachedParent;
  }
}

// This is the recursion "delete each child, then yourself" with its frames kept in an
// array: a branch may be a chain through all 1000 slots, deeper than the call stack is
// meant to go. Deleting changes only InUse and Name, never a Parent, so resuming a scan
// after a child's branch finds the same children the recursive scan would.
//
// The entry's Parent chain leads to the MainDirectory, so no slot lies twice on one
// path and 1000 frames always suffice. The bound is still tested, so that a table that
// broke that rule could not make this write past the array; a path that would repeat a
// slot is then not followed.
void DeleteBranch(EntryIndex entry, EntryTable& table, FreedSlots* freed) {
  if (freed != nullptr) freed->Count = 0;
  std::array<PendingEntry, kSlotCount> pending;
  int depth = 0;
  pending[depth++] = {entry, 1};
  while (depth > 0) {
    PendingEntry& top = pending[depth - 1];
    int child = top.nextSlot;
    while (child <= kSlotCount && table[child].Parent != top.entry) ++child;
    if (child > kSlotCount) {
      Free(table[top.entry], top.entry, freed);
      --depth;
      continue;
    }
    top.nextSlot = static_cast<int16_t>(child + 1);
    if (depth < kSlotCount) pending[depth++] = {static_cast<EntryIndex>(child), 1};
  }
}

}  // namespace areaedit
