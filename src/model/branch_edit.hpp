#pragma once
// The table changes behind making and deleting an entry. The editor's M and D and
// areactl's add and rm both go through here, so the same command frees and takes the
// same slots.

#include <array>
#include <cstdint>

#include "model/entry_table.hpp"

namespace areaedit {

// The Parent value that detaches the former children of a slot that is taken again.
inline constexpr EntryIndex kDetachedParent = 1000;

// The lowest slot whose InUse is not 1, or 0 when every slot is in use.
EntryIndex FirstFreeSlot(const EntryTable& table);

// Slots still naming slot as Parent, in use or free, belonged to an entry deleted
// earlier; they get kDetachedParent so that they do not turn up as children of the
// entry that takes the slot now.
void DetachFormerChildren(EntryTable& table, EntryIndex slot);

// The slots that DeleteBranch took out of use, in the order it freed them.
struct FreedSlots {
  int16_t Count = 0;
  std::array<EntryIndex, kSlotCount> Slots{};
};

// Frees entry and its whole branch: depth first in slot order, every slot naming an
// entry of the branch as Parent (in use or free) before that entry, entry last.
// Freeing clears InUse and Name only. entry's chain of Parents must lead to the
// MainDirectory (an entry of a listing); freed, when given, receives the slots that
// were in use.
void DeleteBranch(EntryIndex entry, EntryTable& table, FreedSlots* freed = nullptr);

}  // namespace areaedit
