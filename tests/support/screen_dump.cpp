#include "support/screen_dump.hpp"

#include <cstdio>

#include "model/cp437.hpp"

namespace areaedit::testing {

std::string RowText(const ScreenBuffer& cells, int y, int x, int width) {
  std::string out;
  for (int i = x; i < x + width; ++i) {
    const uint8_t c = cells[y * kScreenWidth + i].Character;
    AppendUtf8(out, c == 0 ? U'·' : Cp437ToUnicode(c));
  }
  return out;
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
      if (x > region.x) out += ' ';
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace areaedit::testing
