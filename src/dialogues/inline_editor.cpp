#include "dialogues/inline_editor.hpp"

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
  // A name loaded from the file may hold control bytes; as controls they would move the
  // line, or scroll the whole picture, which is never drawn again. They show as glyphs,
  // as in the view.
  WriteGlyphs(name);
  WriteText(nameTail);
  SetForeground(Display.MarkColour);
  WriteChar(Display.SelectMarkRight);
  SetBackground(0);
  SetForeground(6);
  WriteText(" (");
  SetForeground(12);
  WriteText(sizeText);
  SetForeground(6);
  WriteText(") ");
}

}  // namespace areaedit
