#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/dialogues.hpp"
#include "model/branch_edit.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

// The label stands at the right end of the list panel, over the end of a long line.
constexpr int16_t kDeleteLabelX = 35;
// One blank after the colon of "[Y]es/[N]o:".
constexpr CursorPos kYesNoCursor{64, 23};

// The label on the selected line and the yes/no prompt in the selection box; true on Y.
// Keys other than Y, N, Q and Esc are ignored without a sound.
bool ConfirmDelete(int16_t count, int16_t selection) {
  ClearMenuPanel();
  PutText(0x0E, kDeleteLabelX, LineY(count, selection), " <<-DELETE? ");
  PutText(0x0F, kSelectionPrompt, "[Y]es/[N]o:        ");
  MoveCursorTo(kYesNoCursor);
  for (;;) {
    const Key typed = ReadAnswerKey();
    if (typed.kind != Key::Kind::Character) continue;
    const uint8_t key = UpperCaseAscii(typed.code);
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
