#pragma once
// The fixed picture behind everything the editor shows, and its colour tints.

#include <array>
#include <cstdint>

#include "console/terminal.hpp"

namespace areaedit {

inline constexpr int kPictureBytes = 4000;

// 25 rows of 80 cells from the top left, each cell its character (code page 437) and
// then its attribute: the layout of ScreenCells.
extern const std::array<uint8_t, kPictureBytes> BackgroundPicture;

// The picture's cell at x, y (0 to 79, 0 to 24).
Cell BackgroundCell(int x, int y);

// Copies the background picture into all 2000 cells; cursor and colours stay.
void DrawBackground();
// Copies the picture's cells x fromX to fromX + width - 1 of row y back, over whatever
// was written there.
void DrawBackgroundRow(int y, int fromX, int width);
// Retints the text colours: 13 colour register writes in a fixed order.
void LoadPalette();
// Writes index to port 0x3C8, then red, green and blue to port 0x3C9 (low 8 bits each).
void SetPaletteEntry(uint16_t index, uint16_t red, uint16_t green, uint16_t blue);

}  // namespace areaedit
