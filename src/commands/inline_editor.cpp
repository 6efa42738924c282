/*
 * Draws one highlighted editing line from column 4, with its size text in brackets, and leaves the
 * cursor after it.
 */
#include "commands/inline_editor.hpp"

#include "console/console.hpp"
#include "screen/layout.hpp"

namespace areaedit {

void DrawEditingLine(int row, std::string_view name, int nameColour, std::string_view nameTail,
                     std::string_view sizeText) {
  MoveCursor(4, row);
  SetBackground(5);
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkLeft);
  SetForeground(nameColour);
  WriteText(name);
  WriteText(nameTail);
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkRight);
  SetBackground(0);
  SetForeground(6);
  WriteText(" (");
  SetForeground(12);
  WriteText(sizeText);
  SetForeground(6);
  // The row is not cleared first; this blank covers the old bracket when the text is one character
  // shorter.
  WriteText(") ");
}

}  // namespace areaedit
