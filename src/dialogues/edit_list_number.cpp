#include <algorithm>
#include <string_view>

#include "base/number_text.hpp"
#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/dialogues.hpp"
#include "dialogues/inline_editor.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

// Cells of the editing line besides the name and the number text: the two markers,
// " (", "list #", the blank after the number and ") ". The line starts at x 3 and runs
// on over the frame and the menu panel as far as its text goes, like the name editor's.
constexpr int kLineStartX = 3;
constexpr int kLastX = kScreenWidth - 1;
constexpr int kFixedCells = 1 + 1 + 2 + 6 + 1 + 2;

// The number text may grow to 255 characters. Written whole past x 79, the line would
// wrap onto the next rows and, near the bottom, scroll the screen, and what it left
// there would stay for the rest of the run; so a text that does not fit before the end
// of the row shows only its last characters, ") " ending at x 79, and the cursor stays
// on the blank after them. The stored value is always that of the whole text.
std::string_view VisibleNumber(const Text& number, int nameLength) {
  const int room = std::max(1, kLastX + 1 - kLineStartX - kFixedCells - nameLength);
  const std::string_view all = number.View();
  return all.size() <= static_cast<size_t>(room) ? all : all.substr(all.size() - room);
}

}  // namespace

void EditListNumber(EntryIndex entry, EntryTable& table, int16_t lineY) {
  ClearMenuPanel();
  // Over the loop's prompt in the selection box, which is as long with its blanks.
  MoveCursorTo(CursorAt(kSelectionPrompt));
  SetForeground(15);
  WriteText("Edit the list number.");
  const NameText& name = table[entry].Name;
  Text number(NumberText(table[entry].ListNumber).View());
  const int row = CursorAt({0, lineY}).row;
  do {
    // The name in 7 whatever the entry's kind, and no blank before the right marker;
    // the cursor stands on the blank after the number text.
    const std::string_view shown = VisibleNumber(number, name.Length());
    Text size("list #");
    size.Append(shown);
    size.Append(' ');
    DrawEditingLine(row, name.View(), 7, "", size.View());
    MoveCursor(name.Length() + static_cast<int>(shown.size()) + 14, row);
  } while (!ApplyEditingKey(number, ReadKeyByte()));
  // A text that is not a number stores 0; nothing tells the operator.
  table[entry].ListNumber = ParseNumber(number.View()).Value;
}

}  // namespace areaedit
