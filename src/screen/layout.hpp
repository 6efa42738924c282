#pragma once
// Where things stand on the screen, and the display settings that start-up fixes.
// Positions are ScreenCells positions counted from 0 unless a name says Column or Row.

#include <cstdint>

namespace areaedit {

// Set once by InitDisplayDefaults; read by the view and the inline editors.
struct DisplaySettings {
  uint8_t SelectMarkLeft = 0;
  uint8_t SelectMarkRight = 0;
  uint8_t NameColour = 0;
  uint8_t MarkColour = 0;
};
extern DisplaySettings Display;

// The menu panel's first ten rows, which the menu and the commands clear and refill.
inline constexpr int16_t kMenuX = 49;
inline constexpr int16_t kMenuY = 6;
inline constexpr int16_t kMenuWidth = 28;
inline constexpr int16_t kMenuClearHeight = 10;

// The cell row of line `selection` of a listing of `count` lines; the console row is
// one more. The view, the delete prompt and the inline editors all find the selected
// line this way.
constexpr int16_t LineY(int16_t count, int16_t selection) {
  return static_cast<int16_t>(13 - count / 2 + selection);
}

}  // namespace areaedit
