#pragma once
// What the picture tests expect of a block glyph's cell, quarter by quarter.

#include <cstdint>

namespace areaedit::testing {

// Whether the quarter of a cell (right 0 or 1, lower 0 or 1) shows the foreground: where
// a full or half block covers it. False for every other glyph.
inline bool QuarterIsForeground(uint8_t c, int right, int lower) {
  switch (c) {
    case 0xDB:
      return true;
    case 0xDC:
      return lower == 1;
    case 0xDF:
      return lower == 0;
    case 0xDD:
      return right == 0;
    case 0xDE:
      return right == 1;
    default:
      return false;
  }
}

}  // namespace areaedit::testing
