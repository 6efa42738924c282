/*
 * Checks the SVG made from a text screen by reading it back and comparing it with the cells it
 * came from. Read paints the rectangles into a pixel array and puts each text element into its
 * cell; DifferenceFromFrame then works out the colours and glyph each cell should have and reports
 * the first mismatch. The fixture fills the global screen with the editor's background and awkward
 * bytes. A frame must be taken after the last change to the cells or colour registers, or the
 * comparison is made against another screen.
 */
#include "picture/svg_frame.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "console/console.hpp"
#include "picture/block_quarters.hpp"
#include "screen/background.hpp"
#include "support/session.hpp"
#include "terminal/virtual_terminal.hpp"

namespace areaedit {
namespace {

using namespace std::literals;

using testing::ConsoleSession;
using testing::ExpectedGlyph;
using testing::ExpectedRgb;
using testing::QuarterIsForeground;

constexpr int kPixelsWide = kScreenWidth * kSvgCellWidth;
constexpr int kPixelsHigh = kScreenHeight * kSvgCellHeight;
// No fill can equal this, since six hex digits reach only 0xFFFFFF; a pixel that no rectangle
// covers therefore fails the comparison.
constexpr uint32_t kUnpainted = 0xFF000000;

// The SVG read back as markup: the colour of every pixel after the rectangles, in
// document order, and the character that each text element puts in each cell.
struct ReadBack {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kPixelsWide * kPixelsHigh, kUnpainted);
  std::vector<char32_t> glyphs = std::vector<char32_t>(kCellCount, U' ');
  std::vector<uint32_t> glyphColours = std::vector<uint32_t>(kCellCount, kUnpainted);
  std::string problems;

  uint32_t PixelAt(int x, int y) const { return pixels[y * kPixelsWide + x]; }
};

std::string Unescape(std::string text) {
  // The ampersand comes last: done first, it would turn "&amp;lt;" into "&lt;" and then into "<",
  // though the text stands for "&lt;".
  for (auto [entity, plain] : {std::pair{"&lt;"s, "<"s}, {"&gt;"s, ">"s}, {"&amp;"s, "&"s}}) {
    // The search resumes after the replaced character, so an ampersand just produced is not taken
    // as the start of another entity.
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), plain);
    }
  }
  return text;
}

ReadBack Read(const std::string& svg) {
  ReadBack back;
  // The attributes must come in exactly this order and form; a rectangle written otherwise is not
  // seen and leaves its pixels as they were.
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9a-f]{6})"/>)re");
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]);
    const int w = std::stoi((*it)[3]), h = std::stoi((*it)[4]);
    const uint32_t fill = std::stoul((*it)[5], nullptr, 16);
    // Noted as a problem, while the loops below stop at the picture's edge so that nothing is
    // written outside the array.
    if (x + w > kPixelsWide || y + h > kPixelsHigh) back.problems += "rectangle off the picture; ";
    for (int py = y; py < std::min(y + h, kPixelsHigh); ++py) {
      for (int px = x; px < std::min(x + w, kPixelsWide); ++px)
        back.pixels[py * kPixelsWide + px] = fill;
    }
  }
  const std::regex text(R"re(<text x="(\d+)" y="(\d+)" fill="#([0-9a-f]{6})">([^<]*)</text>)re");
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
    const int x = std::stoi((*it)[1]);
    // The baseline lies inside the cell, so dividing gives the row: with cells 20 high, y 155 is
    // row 7.
    const int row = std::stoi((*it)[2]) / kSvgCellHeight;
    const uint32_t fill = std::stoul((*it)[3], nullptr, 16);
    const std::string glyph = Unescape((*it)[4]);
    char32_t u = 0;
    // DecodeUtf8 gives the number of bytes in the first character, so a text of two glyphs comes
    // out shorter than its size. With cells 10 wide, x must end in 5.
    if (x % kSvgCellWidth != kSvgCellWidth / 2 || DecodeUtf8(glyph, u) != int(glyph.size())) {
      back.problems += "a text is not one glyph in the middle of its cell; ";
      continue;
    }
    back.glyphs[row * kScreenWidth + x / kSvgCellWidth] = u;
    back.glyphColours[row * kScreenWidth + x / kSvgCellWidth] = fill;
  }
  return back;
}

// "" when the read-back picture shows the frame's cells; else the first difference.
std::string DifferenceFromFrame(const ReadBack& back, const Frame& frame) {
  if (!back.problems.empty()) return back.problems;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Cell cell = frame.cells[y * kScreenWidth + x];
      const uint32_t fg = ExpectedRgb(frame.registers, cell.Attribute & 0x0F);
      // The top bit is blink and not part of the background: attribute 0x9E is foreground 14 on
      // background 1.
      const uint32_t bg = ExpectedRgb(frame.registers, (cell.Attribute >> 4) & 0x07);
      const std::string where = "cell x " + std::to_string(x) + " y " + std::to_string(y) + ": ";
      for (int quarter = 0; quarter < 4; ++quarter) {
        const int right = quarter % 2, lower = quarter / 2;
        // Samples the middle of each quarter, away from its edges: in a cell of 10 by 20 these are
        // x 2 and 7, y 5 and 15.
        const int px = x * kSvgCellWidth + kSvgCellWidth / 4 + right * kSvgCellWidth / 2;
        const int py = y * kSvgCellHeight + kSvgCellHeight / 4 + lower * kSvgCellHeight / 2;
        const uint32_t want = QuarterIsForeground(cell.Character, right, lower) ? fg : bg;
        if (back.PixelAt(px, py) != want)
          return where + "wrong colour in quarter " + std::to_string(quarter);
      }
      // Two opposite quarters are enough to know a block: the upper and left halves cover the
      // first, the lower and right halves the second, and the full block both.
      const bool block =
          QuarterIsForeground(cell.Character, 0, 0) || QuarterIsForeground(cell.Character, 1, 1);
      const char32_t glyph = back.glyphs[y * kScreenWidth + x];
      // A block is drawn with rectangles alone, so a text element in its cell is an error. The
      // space also stands for a cell without any text.
      const char32_t want = block ? U' ' : ExpectedGlyph(cell.Character);
      if (glyph != want) return where + "wrong glyph";
      // A blank has no visible text colour, so only real glyphs are held to the foreground.
      if (want != U' ' && back.glyphColours[y * kScreenWidth + x] != fg)
        return where + "wrong text colour";
    }
  }
  return "";
}

// The editor's own picture in its tints, with a line of every awkward kind of byte:
// markup characters, control bytes, the bytes that show as blanks, and each block.
struct SvgPicture : ::testing::Test {
  SvgPicture() {
    LoadPalette();
    DrawBackground();
    // The sv suffix keeps the zero byte and what follows it; as a plain C string the line would
    // end there.
    PutCells(3, 7, "A<&>\"'\x1b\x07\x0d\x0a\x00\x7f\x9b\xff x"sv, 0x0F);
    // Yellow on blue, so that the two halves of a block differ in colour.
    PutCells(3, 8, "\xdb\xdc\xdd\xde\xdf\xb0\xb1\xb2"sv, 0x1E);
    PutCells(3, 9, "ab cd"sv, 0x0A);
    PutCells(6, 9, "c"sv, 0x0C);  // a change of colour inside a word
  }
  // Writes straight into the screen cells, so control bytes are stored as characters and not acted
  // on. The caller keeps the text within the row.
  static void PutCells(int x, int y, std::string_view bytes, uint8_t attribute) {
    for (char c : bytes) ScreenCells[y * kScreenWidth + x++] = {static_cast<uint8_t>(c), attribute};
  }
  Frame Current() const {
    return Frame{ScreenCells, CursorColumn(), CursorRow(), ColourRegisterValues()};
  }

  ConsoleSession session;
};

TEST_F(SvgPicture, ShowsEveryCellWithItsGlyphAndTints) {
  const std::string svg = FrameToSvg(Current());
  EXPECT_EQ(DifferenceFromFrame(Read(svg), Current()), "");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos);
  EXPECT_NE(svg.find("monospace"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST_F(SvgPicture, NoByteOfACellReachesTheDocumentAsMarkupOrAControl) {
  // Every character byte, each in the attribute of the same value, blink included.
  for (int c = 0; c < 256; ++c) {
    // Four rows of 64 from row 10, column 8: byte 0x41 lands in row 11, column 9. Using the byte
    // as its own attribute also covers every pair of colours.
    ScreenCells[(10 + c / 64) * kScreenWidth + 8 + c % 64] = {static_cast<uint8_t>(c),
                                                              static_cast<uint8_t>(c)};
  }
  const std::string svg = FrameToSvg(Current());
  EXPECT_EQ(DifferenceFromFrame(Read(svg), Current()), "");
  // Read as unsigned, so that the bytes of UTF-8 sequences count as 0x80 and above and not as
  // negative values.
  for (unsigned char c : svg) {
    EXPECT_TRUE(c >= 0x20 || c == '\n') << "control byte " << int{c};
  }
  // Every '&' starts one of the three entities written; no '<' but a tag's.
  EXPECT_FALSE(std::regex_search(svg, std::regex("&(?!amp;|lt;|gt;)")));
  EXPECT_FALSE(std::regex_search(svg, std::regex("<(?![?/a-z])")));
}

TEST_F(SvgPicture, FollowsTheRegistersAndTheTextModesStandardColours) {
  const std::string tinted = FrameToSvg(Current());
  PortOut(kDacWriteIndexPort, 63);  // white, the colour of the awkward line's text
  // Red, green and blue go to the same port in turn, after the index has been set. The levels run
  // from 0 to 63 and are scaled to 255: 10, 20 and 30 become 40, 81 and 121, which is the 285179
  // looked for below.
  for (uint8_t level : {10, 20, 30}) PortOut(kDacDataPort, level);
  const std::string retinted = FrameToSvg(Current());
  EXPECT_NE(retinted, tinted);
  EXPECT_EQ(DifferenceFromFrame(Read(retinted), Current()), "");
  EXPECT_NE(retinted.find("fill=\"#285179\">&lt;</text>"), std::string::npos);

  SetTextMode();  // blank in 07: one grey-on-black rectangle a row, no text
  const std::string plain = FrameToSvg(Current());
  EXPECT_EQ(DifferenceFromFrame(Read(plain), Current()), "");
  EXPECT_EQ(plain.find("<text"), std::string::npos);
  // The same frame gives the same bytes each time, which comparing pictures as strings relies on.
  EXPECT_EQ(FrameToSvg(Current()), plain);
}

}  // namespace
}  // namespace areaedit
