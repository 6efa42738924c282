#include "commands/commands.hpp"
#include "console/console.hpp"
#include "model/branch_edit.hpp"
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

}  // namespace

void DeleteEntry(EntryIndex entry, EntryTable& table, int16_t count, int16_t selection,
                 bool confirm) {
  if (confirm && !ConfirmDelete(count, selection)) return;
  DeleteBranch(entry, table);
}

}  // namespace areaedit
