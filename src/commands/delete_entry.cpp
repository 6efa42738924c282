#include <array>

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

// The label on the selected line and the yes/no prompt in the selection box; true on Y.
// Keys other than Y, N, Q and Esc are ignored without a sound.
bool ConfirmDelete(int16_t count, int16_t selection) {
  ClearBox(kMenuX, kMenuY, kMenuWidth, kMenuClearHeight);
  PutText(0x0E, 35, LineY(count, selection), " <<-DELETE? ");
  PutText(0x0F, 51, 22, "[Y]es/[N]o:        ");
  MoveCursor(64, 23);
  for (;;) {
    const uint8_t key = UpperCaseAscii(ReadKey());
    if (key == 'Y') return true;
    if (key == 'N' || key == 'Q' || key == keys::kEsc) return false;
  }
}

void Free(Entry& entry) {
  entry.InUse = 0;
  entry.Name.Clear();
}

// One entry whose children are being deleted, and the slot its scan for them goes on
// from once the branch below the current child is gone.
struct PendingEntry {
  EntryIndex entry;
  int16_t nextSlot;
};

// Depth first in slot order: every slot naming the entry as Parent, in use or free, loses
// its whole branch, child by child in ascending slot order, and the entry goes last.
//
// This is the recursion "delete each child, then yourself" with its frames kept in an
// array: a branch may be a chain through all 1000 slots, deeper than the call stack is
// meant to go. Deleting changes only InUse and Name, never a Parent, so resuming a scan
// after a child's branch finds the same children the recursive scan would.
//
// The entry comes from a listing of the current directory, whose Parent chain leads to
// the MainDirectory, so no slot lies twice on one path and 1000 frames always suffice.
// The bound is still tested, so that a table that broke that rule could not make this
// write past the array; a path that would repeat a slot is then not followed.
void DeleteBranch(EntryIndex entry, EntryTable& table) {
  std::array<PendingEntry, kSlotCount> pending;
  int depth = 0;
  pending[depth++] = {entry, 1};
  while (depth > 0) {
    PendingEntry& top = pending[depth - 1];
    int child = top.nextSlot;
    while (child <= kSlotCount && table[child].Parent != top.entry) ++child;
    if (child > kSlotCount) {
      Free(table[top.entry]);
      --depth;
      continue;
    }
    top.nextSlot = static_cast<int16_t>(child + 1);
    if (depth < kSlotCount) pending[depth++] = {static_cast<EntryIndex>(child), 1};
  }
}

}  // namespace

void DeleteEntry(EntryIndex entry, EntryTable& table, int16_t count, int16_t selection,
                 bool confirm) {
  if (confirm && !ConfirmDelete(count, selection)) return;
  DeleteBranch(entry, table);
}

}  // namespace areaedit
