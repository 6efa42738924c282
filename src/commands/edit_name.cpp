#include "commands/commands.hpp"
#include "console/console.hpp"
#include "model/number_text.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

// What the view shows after the name: the number of children in use for a directory,
// the list number for a list. Built once; the edit changes neither.
Text NameSuffix(EntryIndex entry, const EntryTable& table) {
  Text suffix;
  if (table[entry].IsDirectory != 0) {
    suffix.Append("Dir/");
    suffix.Append(NumberText(static_cast<int16_t>(ChildCount(entry, table))));
    suffix.Append(" entries");
  } else {
    suffix.Append("list #");
    suffix.Append(NumberText(table[entry].ListNumber));
  }
  return suffix;
}

// The selected line as an editing line: the name between the markers, with a blank
// after it for the cursor to stand on, then the suffix. Drawn over the previous drawing
// without clearing the row.
void DrawNameLine(const Entry& entry, const Text& suffix, int row) {
  MoveCursor(4, row);
  SetBackground(5);
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkLeft);
  SetForeground(entry.IsDirectory != 0 ? Display.NameColour : 7);
  WriteText(entry.Name.View());
  WriteChar(' ');
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkRight);
  SetBackground(0);
  SetForeground(6);
  WriteText(" (");
  SetForeground(12);
  WriteText(suffix.View());
  SetForeground(6);
  WriteText(") ");
  MoveCursor(entry.Name.Length() + 5, row);
}

}  // namespace

void EditName(EntryIndex entry, EntryTable& table, int16_t count, int16_t selection,
              ListPositions indexes) {
  ClearBox(kMenuX, kMenuY, kMenuWidth, kMenuClearHeight);
  MoveCursor(5, 23);
  SetForeground(15);
  WriteText("Edit the name.");
  // indexes[selection] is entry itself; the caller passes both.
  Entry& edited = table[indexes[selection]];
  const Text suffix = NameSuffix(entry, table);
  const int row = LineY(count, selection) + 1;
  for (;;) {
    DrawNameLine(edited, suffix, row);
    // Every change lands in the table at once; there is no cancel.
    const uint8_t key = ReadKey();
    if (key == kEnter) return;
    if (key == kBackspace) {
      edited.Name.RemoveLast();
    } else if (key >= 32 && key <= 126) {
      edited.Name.Append(static_cast<char>(key));  // dropped when the name is full
    }
  }
}

}  // namespace areaedit
