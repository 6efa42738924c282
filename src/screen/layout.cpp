/*
 * Turns the layout's named positions into calls on the cell writer and the console cursor.
 */
#include "screen/layout.hpp"

#include "console/console.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

DisplaySettings Display;

void ClearMenuPanel() {
  ClearBox(kMenuX, kMenuY, kMenuWidth, kMenuClearHeight);
}

void MoveCursorTo(CursorPos position) {
  MoveCursor(position.column, position.row);
}

}  // namespace areaedit
