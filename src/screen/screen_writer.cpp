/*
 * Writes text and blank boxes straight into ScreenCells; both go through SetCell, which drops
 * cells off the screen.
 */
#include "screen/screen_writer.hpp"

#include <array>
#include <cstring>

#include "console/console.hpp"

namespace areaedit {

namespace {

// The module's text buffer: a text passes through it on its way to the cells.
std::array<char, 255> textBuffer;

void SetCell(int cell, uint8_t character, uint8_t attribute) {
  // Only the running index is checked, not x: x 80 in row 3 gives cell 320, the start of row 4.
  if (cell >= 0 && cell < kCellCount) ScreenCells[cell] = {character, attribute};
}

}  // namespace

void PutText(uint8_t attribute, int16_t x, int16_t y, std::string_view text) {
  // Text past 255 bytes is cut here, so the copy cannot overrun textBuffer.
  const size_t length = text.size() < textBuffer.size() ? text.size() : textBuffer.size();
  std::memcpy(textBuffer.data(), text.data(), length);
  int cell = y * kScreenWidth + x;
  for (size_t i = 0; i < length; ++i) {
    SetCell(cell++, static_cast<uint8_t>(textBuffer[i]), attribute);
  }
}

void ClearBox(int16_t x, int16_t y, int16_t width, int16_t height) {
  if (width <= 0 || height <= 0) return;
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) SetCell((y + i) * kScreenWidth + x + j, 0, 0x07);
  }
}

}  // namespace areaedit
