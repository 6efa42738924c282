#pragma once
// Direct writing into ScreenCells, past the console's cursor and colours. Positions
// count from 0: x 0 to 79, y 0 to 24.

#include <cstdint>
#include <string_view>

#include "screen/layout.hpp"

namespace areaedit {

// Writes text from cell y * 80 + x onward in attribute, running on into the next row
// past x 79. Cells outside the screen are never written: the part of a text that would
// fall outside is dropped.
void PutText(uint8_t attribute, int16_t x, int16_t y, std::string_view text);
inline void PutText(uint8_t attribute, CellPos at, std::string_view text) {
  PutText(attribute, at.x, at.y, text);
}

// Sets a width x height box from x, y to character 0 in 07; rows start 80 cells apart,
// so a box past x 79 runs on into the next row. A width or height of 0 or less writes
// nothing, and nothing outside the screen is written.
void ClearBox(int16_t x, int16_t y, int16_t width, int16_t height);

}  // namespace areaedit
