#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/dialogues.hpp"
#include "dialogues/inline_editor.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

void EditName(EntryIndex entry, EntryTable& table, int16_t lineY) {
  ClearMenuPanel();
  MoveCursorTo(kListPanelBottomLine);
  SetForeground(15);
  WriteText("Edit the name.");
  Entry& edited = table[entry];
  // Built once: the edit changes neither the children nor the list number.
  const Text suffix = SizeText(entry, table, edited.IsDirectory != 0);
  const int nameColour = edited.IsDirectory != 0 ? Display.NameColour : 7;
  const int row = CursorAt({0, lineY}).row;
  // Every change lands in the table at once; there is no cancel.
  do {
    // A blank stands between the name and the right marker, for the cursor.
    DrawEditingLine(row, edited.Name.View(), nameColour, " ", suffix.View());
    MoveCursor(edited.Name.Length() + 5, row);
  } while (!ApplyEditingKey(edited.Name, ReadKeyByte()));
}

}  // namespace areaedit
