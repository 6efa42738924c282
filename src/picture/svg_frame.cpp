#include "picture/svg_frame.hpp"

#include <cstdio>

#include "base/cp437.hpp"
#include "console/console.hpp"
#include "terminal/frame_encoder.hpp"

namespace areaedit {

namespace {

constexpr int kWidth = kSvgCellWidth;
constexpr int kHeight = kSvgCellHeight;
// Where the text sits in its cell: the font's baseline, three quarters down.
constexpr int kBaseline = 15;
constexpr const char* kFontFamily = "'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace";
constexpr const char* kFontSize = "16px";

// The frame's cells, and the colours a terminal of 24-bit colour is told for them: the
// registers' own tints, as 0xRRGGBB, worked out once for the picture.
struct Picture {
  const ScreenBuffer& cells;
  TextColours colours;
};

Picture PictureOf(const Frame& frame) {
  return {frame.cells, ChooseTextColours(TintsOf(frame.registers), ColourMode::Direct)};
}

uint32_t ForegroundOf(const Picture& picture, Cell cell) {
  return picture.colours.Text[cell.Attribute & 0x0F][(cell.Attribute >> 4) & 0x07];
}
uint32_t BackgroundOf(const Picture& picture, Cell cell) {
  return picture.colours.Background[(cell.Attribute >> 4) & 0x07];
}

Cell CellAt(const Picture& picture, int x, int y) {
  return picture.cells[y * kScreenWidth + x];
}

bool IsBlank(uint8_t c) {
  return c == 0x00 || c == 0x20 || c == 0xFF;
}

// The part of its cell a block glyph fills, in pixels from the cell's top left.
struct BlockShape {
  bool IsBlock = false;
  int X = 0, Y = 0, W = 0, H = 0;
};

BlockShape BlockOf(uint8_t c) {
  switch (c) {
    case 0xDB:
      return {true, 0, 0, kWidth, kHeight};  // full block
    case 0xDC:
      return {true, 0, kHeight / 2, kWidth, kHeight / 2};  // lower half
    case 0xDD:
      return {true, 0, 0, kWidth / 2, kHeight};  // left half
    case 0xDE:
      return {true, kWidth / 2, 0, kWidth / 2, kHeight};  // right half
    case 0xDF:
      return {true, 0, 0, kWidth, kHeight / 2};  // upper half
    default:
      return {};
  }
}

void AppendRect(std::string& out, int x, int y, int w, int h, uint32_t rgb) {
  char text[120];
  std::snprintf(text, sizeof text,
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06x\"/>\n", x, y, w, h,
                static_cast<unsigned>(rgb));
  out += text;
}

// One rectangle per run of cells of one background tint on a row.
void AppendBackgrounds(std::string& out, const Picture& picture) {
  for (int y = 0; y < kScreenHeight; ++y) {
    int x = 0;
    while (x < kScreenWidth) {
      const uint32_t tint = BackgroundOf(picture, CellAt(picture, x, y));
      int end = x + 1;
      while (end < kScreenWidth && BackgroundOf(picture, CellAt(picture, end, y)) == tint) ++end;
      AppendRect(out, x * kWidth, y * kHeight, (end - x) * kWidth, kHeight, tint);
      x = end;
    }
  }
}

// The blocks in their foreground tint; a run of one full-width block in one tint
// becomes one rectangle.
void AppendBlocks(std::string& out, const Picture& picture) {
  for (int y = 0; y < kScreenHeight; ++y) {
    int x = 0;
    while (x < kScreenWidth) {
      const Cell cell = CellAt(picture, x, y);
      const BlockShape shape = BlockOf(cell.Character);
      if (!shape.IsBlock) {
        ++x;
        continue;
      }
      const uint32_t tint = ForegroundOf(picture, cell);
      int end = x + 1;
      if (shape.W == kWidth) {
        while (end < kScreenWidth && CellAt(picture, end, y).Character == cell.Character &&
               ForegroundOf(picture, CellAt(picture, end, y)) == tint) {
          ++end;
        }
      }
      AppendRect(out, x * kWidth + shape.X, y * kHeight + shape.Y, (end - x - 1) * kWidth + shape.W,
                 shape.H, tint);
      x = end;
    }
  }
}

bool IsText(uint8_t c) {
  return !IsBlank(c) && !BlockOf(c).IsBlock;
}

void AppendGlyph(std::string& out, uint8_t c) {
  switch (c) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    default:
      AppendUtf8(out, Cp437ToUnicode(c));
  }
}

// One text element per glyph, anchored at the middle of its cell. A run of cells in one
// element does not survive every renderer: some collapse its blanks even when told to
// keep them, some ignore a list of positions and advance by the font's own width, so
// the run drifts off its cells. A lone glyph centred on its cell lands there in all of
// them, whatever the font's advance.
void AppendTexts(std::string& out, const Picture& picture) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Cell cell = CellAt(picture, x, y);
      if (!IsText(cell.Character)) continue;
      char head[80];
      std::snprintf(head, sizeof head, "<text x=\"%d\" y=\"%d\" fill=\"#%06x\">",
                    x * kWidth + kWidth / 2, y * kHeight + kBaseline,
                    static_cast<unsigned>(ForegroundOf(picture, cell)));
      out += head;
      AppendGlyph(out, cell.Character);
      out += "</text>\n";
    }
  }
}

}  // namespace

std::string FrameToSvg(const Frame& frame) {
  const Picture picture = PictureOf(frame);
  constexpr int width = kScreenWidth * kWidth;
  constexpr int height = kScreenHeight * kHeight;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  char head[400];
  std::snprintf(head, sizeof head,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\">\n"
                "<g shape-rendering=\"crispEdges\">\n",
                width, height, width, height);
  out += head;
  AppendBackgrounds(out, picture);
  AppendBlocks(out, picture);
  out += "</g>\n";
  std::snprintf(head, sizeof head,
                "<g font-family=\"%s\" font-size=\"%s\" text-anchor=\"middle\">\n", kFontFamily,
                kFontSize);
  out += head;
  AppendTexts(out, picture);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace areaedit
