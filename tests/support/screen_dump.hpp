#pragma once
// Golden screens: a region of cells as text (glyphs in Unicode, NUL as a middle dot so
// that cleared cells differ from blanks) and as an attribute map (two hex digits a
// cell, background first). Compared as strings, a failure shows both screens.

#include <string>

#include "console/terminal.hpp"

namespace areaedit::testing {

struct Region {
  int x = 0;
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
};

// One line per row, each ending in '\n'.
std::string DumpText(const ScreenBuffer& cells, Region region = {});
// One line per row of space-separated attributes, each ending in '\n'.
std::string DumpAttributes(const ScreenBuffer& cells, Region region = {});
// The text of one row from x for width cells, glyphs in Unicode.
std::string RowText(const ScreenBuffer& cells, int y, int x = 0, int width = kScreenWidth);
// One row from x for width cells as runs of equal cells, each its x range, character
// code and attribute in hex: "0-78: DC 01; 79: 20 07".
std::string CellRuns(const ScreenBuffer& cells, int y, int x = 0, int width = kScreenWidth);
// The same for the attributes alone: "2: 07; 3: 5B; 4-8: 5F".
std::string AttributeRuns(const ScreenBuffer& cells, int y, int x = 0, int width = kScreenWidth);

}  // namespace areaedit::testing
