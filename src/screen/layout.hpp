#pragma once
// Where things stand on the screen, and the display settings that start-up fixes.
//
// Positions come in two bases and each has its own type, so that one cannot be passed
// for the other: a Cell counts from 0 (x 0 to 79, y 0 to 24) as PutText and ClearBox
// do; a CursorPos counts from 1 (column 1 to 80, row 1 to 25) as MoveCursor does.

#include <cstdint>
#include <string_view>

namespace areaedit {

// Set once by InitDisplayDefaults; read by the view and the inline editors.
struct DisplaySettings {
  uint8_t SelectMarkLeft = 0;
  uint8_t SelectMarkRight = 0;
  uint8_t NameColour = 0;
  uint8_t MarkColour = 0;
};
extern DisplaySettings Display;

struct CellPos {
  int16_t x;
  int16_t y;
};

struct CursorPos {
  int16_t column;
  int16_t row;
};

// The cursor position over a cell: column x + 1, row y + 1.
constexpr CursorPos CursorAt(CellPos cell) {
  return {static_cast<int16_t>(cell.x + 1), static_cast<int16_t>(cell.y + 1)};
}

// The menu panel's first ten rows, which the menu and the commands clear and refill;
// rows 16 and 17 below them are left to notices.
inline constexpr int16_t kMenuX = 49;
inline constexpr int16_t kMenuY = 6;
inline constexpr int16_t kMenuWidth = 28;
inline constexpr int16_t kMenuClearHeight = 10;
// Where the commands write their explanations and prompts inside the panel.
inline constexpr int16_t kMenuTextX = 50;
// The notice rows: 16 for the editor's own notices, 17 for read-only mode.
inline constexpr int16_t kNoticeY = 16;
inline constexpr int16_t kReadOnlyNoticeY = 17;

// The selection box: the loop's prompt, and where the cursor waits for the key.
inline constexpr CellPos kSelectionPrompt{51, 22};
inline constexpr CursorPos kSelectionCursor{68, 23};
// The bottom row of the list panel, where the name editor says what it does and loading
// and saving show their progress.
inline constexpr CursorPos kListPanelBottomLine{5, 23};

// The menu panel's first ten rows as ClearBox leaves them: character 0 in 07.
void ClearMenuPanel();

// The console cursor to position.
void MoveCursorTo(CursorPos position);

// The cell row of line `selection` of a listing of `count` lines; the console row is
// one more. The view, the delete prompt and the inline editors all find the selected
// line this way.
constexpr int16_t LineY(int16_t count, int16_t selection) {
  return static_cast<int16_t>(13 - count / 2 + selection);
}

}  // namespace areaedit
