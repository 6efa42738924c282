/*
 * Turns rows of screen cells into strings that tests can compare. Cells lie row after row, at y *
 * kScreenWidth + x, so a range must stay within its row or it runs on into the next one. The two
 * run listings share one template that takes a comparison and a description, while the region
 * dumps build one line per row.
 */
#include "support/screen_dump.hpp"

#include <cstdio>

#include "base/cp437.hpp"

namespace areaedit::testing {

std::string RowText(const ScreenBuffer& cells, int y, int x, int width) {
  std::string out;
  for (int i = x; i < x + width; ++i) {
    const uint8_t c = cells[y * kScreenWidth + i].Character;
    AppendUtf8(out, c == 0 ? U'·' : Cp437ToUnicode(c));
  }
  return out;
}

namespace {

// Runs of cells that agree on what same compares, each written by describe.
template <typename Same, typename Describe>
std::string Runs(const ScreenBuffer& cells, int y, int x, int width, Same same, Describe describe) {
  std::string out;
  int from = x;
  // i goes one past the last cell so that the final run is written too. With x 0, width 80 and
  // only cell 79 different, i = 79 writes "0-78: " and i = 80 writes "79: "; a width of 0 gives an
  // empty string.
  for (int i = x + 1; i <= x + width; ++i) {
    const Cell& first = cells[y * kScreenWidth + from];
    if (i < x + width && same(first, cells[y * kScreenWidth + i])) continue;
    char range[16];
    if (from == i - 1) {
      std::snprintf(range, sizeof range, "%d: ", from);
    } else {
      std::snprintf(range, sizeof range, "%d-%d: ", from, i - 1);
    }
    if (!out.empty()) out += "; ";
    out += range;
    out += describe(first);
    from = i;
  }
  return out;
}

std::string Hex(uint8_t value) {
  // Two digits and the terminating NUL take three bytes.
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", value);
  return hex;
}

}  // namespace

std::string CellRuns(const ScreenBuffer& cells, int y, int x, int width) {
  return Runs(
      cells, y, x, width, [](const Cell& a, const Cell& b) { return a == b; },
      [](const Cell& c) { return Hex(c.Character) + " " + Hex(c.Attribute); });
}

std::string AttributeRuns(const ScreenBuffer& cells, int y, int x, int width) {
  return Runs(
      cells, y, x, width, [](const Cell& a, const Cell& b) { return a.Attribute == b.Attribute; },
      [](const Cell& c) { return Hex(c.Attribute); });
}

std::string DumpText(const ScreenBuffer& cells, Region region) {
  std::string out;
  for (int y = region.y; y < region.y + region.height; ++y) {
    out += RowText(cells, y, region.x, region.width);
    out += '\n';
  }
  return out;
}

std::string DumpAttributes(const ScreenBuffer& cells, Region region) {
  std::string out;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", cells[y * kScreenWidth + x].Attribute);
      // The separator goes before each cell but the row's first, so no line ends in a space.
      if (x > region.x) out += ' ';
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace areaedit::testing
