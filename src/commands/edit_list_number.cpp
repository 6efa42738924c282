#include <algorithm>
#include <string_view>

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "model/number_text.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

// Cells of the editing line besides the name and the number text: the two markers,
// " (", "list #", the blank after the number and ") ", from x 3 to the last column.
constexpr int kLineStartX = 3;
constexpr int kFixedCells = 1 + 1 + 2 + 6 + 1 + 2;

// The number text may grow to 255 characters. Written whole, the line would wrap over
// the picture's frame and the menu panel and, near the bottom, scroll the screen; so
// when it does not fit on its row only its last characters are shown, and the cursor
// stays on the blank after them. The stored value is always that of the whole text.
std::string_view VisibleNumber(const Text& number, int nameLength) {
  const int room = std::max(0, kScreenWidth - kLineStartX - kFixedCells - nameLength);
  const std::string_view all = number.View();
  return all.size() <= static_cast<size_t>(room) ? all : all.substr(all.size() - room);
}

// The selected line with its number between the markers: the name in 7 whatever the
// entry's kind and no blank before the right marker, unlike the name editor. Drawn over
// the previous drawing without clearing the row.
void DrawNumberLine(const NameText& name, std::string_view number, int row) {
  MoveCursor(kLineStartX + 1, row);
  SetBackground(5);
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkLeft);
  SetForeground(7);
  WriteText(name.View());
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkRight);
  SetBackground(0);
  SetForeground(6);
  WriteText(" (");
  SetForeground(12);
  WriteText("list #");
  WriteText(number);
  WriteChar(' ');
  SetForeground(6);
  WriteText(") ");
  MoveCursor(name.Length() + static_cast<int>(number.size()) + 14, row);
}

}  // namespace

void EditListNumber(EntryIndex entry, EntryTable& table, int16_t count, int16_t selection,
                    ListPositions indexes) {
  ClearBox(kMenuX, kMenuY, kMenuWidth, kMenuClearHeight);
  MoveCursor(52, 23);
  SetForeground(15);
  WriteText("Edit the list number.");
  // The name shown is that of the selected line, which is entry itself.
  const NameText& name = table[indexes[selection]].Name;
  Text number(NumberText(table[entry].ListNumber).View());
  const int row = LineY(count, selection) + 1;
  for (;;) {
    DrawNumberLine(name, VisibleNumber(number, name.Length()), row);
    const uint8_t key = ReadKey();
    if (key == kEnter) break;
    if (key == kBackspace) {
      number.RemoveLast();
    } else if (key >= 32 && key <= 126) {
      number.Append(static_cast<char>(key));  // dropped at 255 characters
    }
  }
  // A text that is not a number stores 0; nothing tells the operator.
  table[entry].ListNumber = ParseNumber(number.View()).Value;
}

}  // namespace areaedit
