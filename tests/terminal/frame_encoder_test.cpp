#include "terminal/frame_encoder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "screen/background.hpp"
#include "support/session.hpp"
#include "terminal/virtual_terminal.hpp"

namespace areaedit {
namespace {

using namespace std::literals;

using testing::ConsoleSession;
using testing::DifferenceFromConsole;
using testing::ExpectedGlyph;
using testing::ExpectedRgb;
using testing::RgbOf;
using testing::VirtualTerminal;

// The editor's own screen: the picture in its tints, a name with every kind of byte,
// the cursor at the selection prompt.
struct PictureFrame : ::testing::Test {
  PictureFrame() {
    LoadPalette();
    DrawBackground();
    PutCells(3, 7, "A\x1b[2J\x07\x0d\x0a\x08\x00\x7f\x9b\xff"sv, 0x0F);
    MoveCursor(68, 23);
  }
  static void PutCells(int x, int y, std::string_view bytes, uint8_t attribute) {
    for (char c : bytes) ScreenCells[y * kScreenWidth + x++] = {static_cast<uint8_t>(c), attribute};
  }
  Frame Current() const {
    return Frame{ScreenCells, CursorColumn(), CursorRow(), ColourRegisterValues()};
  }
  std::string Encode(const OutputStyle& style) {
    std::string out;
    EncodeFrame(Current(), style, shadow, out);
    return out;
  }

  ConsoleSession session;
  TerminalShadow shadow;
  OutputStyle direct = MakeOutputStyle(ColourMode::Direct, GlyphSet::Unicode);
};

TEST_F(PictureFrame, FirstFrameDrawsEveryCellInTheRegistersColours) {
  VirtualTerminal terminal(80, 25);
  terminal.Feed(Encode(direct));
  EXPECT_EQ(DifferenceFromConsole(terminal, ScreenCells, ColourRegisterValues(), 68, 23), "");
}

TEST_F(PictureFrame, UnchangedFrameSendsOnlyTheCursor) {
  Encode(direct);
  EXPECT_EQ(Encode(direct), "\x1b[23;68H");
  MoveCursor(1, 1);
  EXPECT_EQ(Encode(direct), "\x1b[1H");
}

// The delta fed into a blank terminal paints that one cell and nothing else.
TEST_F(PictureFrame, ChangedCellSendsOnlyThatCell) {
  Encode(direct);
  ScreenCells[10 * kScreenWidth + 20] = {'Q', 0x1E};
  const std::string delta = Encode(direct);
  VirtualTerminal blank(80, 25);
  blank.Feed(delta);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      EXPECT_EQ(blank.GlyphAt(x, y), (x == 20 && y == 10) ? U'Q' : U' ') << x << "," << y;
    }
  }
  const VTermScreenCell cell = blank.CellAt(20, 10);
  EXPECT_EQ(RgbOf(cell.fg), ExpectedRgb(ColourRegisterValues(), 0x0E));
  EXPECT_EQ(RgbOf(cell.bg), ExpectedRgb(ColourRegisterValues(), 0x01));
  EXPECT_LT(delta.size(), 50u);
}

// Unused cells between changed ones are skipped or, when cheaper, written again; either
// way the terminal ends up right.
TEST_F(PictureFrame, ScatteredChangesKeepTheScreenRight) {
  VirtualTerminal terminal(80, 25);
  terminal.Feed(Encode(direct));
  PutCells(51, 22, "Q", 0x0A);
  PutCells(53, 22, "R", 0x0A);
  PutCells(70, 22, "ST", 0x8C);
  PutCells(77, 24, "\xdb\xdb\xdb", 0x07);
  MoveCursor(80, 25);
  terminal.Feed(Encode(direct));
  EXPECT_EQ(DifferenceFromConsole(terminal, ScreenCells, ColourRegisterValues(), 80, 25), "");
}

// Whatever bytes a name holds, the only control byte sent is the Esc that begins the
// encoder's own sequences, and every cell shows its glyph in its own place.
TEST(FrameEncoder, ControlBytesInCellsNeverReachTheTerminal) {
  ConsoleSession session;
  for (int i = 0; i < kCellCount; ++i) ScreenCells[i] = {static_cast<uint8_t>(i % 256), 0x07};
  LineDrawingSet vt100{"\x1b(0", "\x1b(B", {}};
  for (char c : "`afgjklmnopqrstuvwxyz{|}~"sv) vt100.Glyphs[static_cast<unsigned char>(c)] = c;
  const OutputStyle styles[] = {MakeOutputStyle(ColourMode::Direct, GlyphSet::Unicode),
                                MakeOutputStyle(ColourMode::Ansi8, GlyphSet::LineDrawing, vt100),
                                MakeOutputStyle(ColourMode::Ansi16, GlyphSet::Ascii)};
  for (const OutputStyle& style : styles) {
    TerminalShadow shadow;
    std::string out;
    EncodeFrame(Frame{ScreenCells, 5, 5, ColourRegisterValues()}, style, shadow, out);
    for (size_t i = 0; i < out.size(); ++i) {
      const auto byte = static_cast<uint8_t>(out[i]);
      if (byte < 0x20 || byte == 0x7F) {
        ASSERT_EQ(byte, 0x1B) << "at " << i;
        ASSERT_TRUE(out[i + 1] == '[' || out[i + 1] == '(') << "at " << i;
      }
      if (&style != &styles[0]) {
        ASSERT_LT(byte, 0x80) << "at " << i;
      }
    }
    VirtualTerminal terminal(80, 25);
    terminal.Feed(out);
    for (int i = 0; i < kCellCount; ++i) {
      const int x = i % kScreenWidth, y = i / kScreenWidth;
      const char32_t glyph = terminal.GlyphAt(x, y);
      if (&style == &styles[0]) {
        ASSERT_EQ(glyph, ExpectedGlyph(static_cast<uint8_t>(i % 256))) << x << "," << y;
      } else if (i % 256 >= 0x20 && i % 256 < 0x7F) {
        ASSERT_EQ(glyph, static_cast<char32_t>(i % 256)) << x << "," << y;  // ASCII as itself
      }
    }
    EXPECT_EQ(terminal.CursorColumn(), 5);
  }
}

// A register write changes the cells of the text colours that show through it, and
// only those; a register no text colour uses changes nothing.
TEST_F(PictureFrame, PaletteChangeRepaintsTheCellsOfThatColour) {
  VirtualTerminal terminal(80, 25);
  terminal.Feed(Encode(direct));
  PutCells(10, 12, "brown", 0x06);
  PutCells(10, 13, "grey", 0x78);
  terminal.Feed(Encode(direct));
  SetPaletteEntry(20, 63, 0, 0);  // text colour 6
  SetPaletteEntry(56, 0, 63, 0);  // text colour 8
  SetPaletteEntry(3, 0, 0, 63);   // text colour 3, part of the frame
  const std::string delta = Encode(direct);
  terminal.Feed(delta);
  EXPECT_EQ(DifferenceFromConsole(terminal, ScreenCells, ColourRegisterValues(), 68, 23), "");
  EXPECT_EQ(RgbOf(terminal.CellAt(10, 12).fg), 0xFF0000u);
  EXPECT_EQ(RgbOf(terminal.CellAt(10, 13).fg), 0x00FF00u);
  EXPECT_EQ(RgbOf(terminal.CellAt(77, 13).fg), 0x0000FFu);
  EXPECT_EQ(delta.find("directory"), std::string::npos) << "cells in other colours were sent";
  SetPaletteEntry(6, 1, 2, 3);
  EXPECT_EQ(Encode(direct), "\x1b[23;68H");
}

// The other colour modes: the nearest colours, a bright foreground as bold with 8, and
// the blink bit.
TEST(FrameEncoder, ColourModesPickTheNearestColours) {
  ConsoleSession session;        // the standard registers
  ScreenCells[0] = {'a', 0x1E};  // yellow on blue
  ScreenCells[1] = {'b', 0x86};  // blinking brown on black
  ScreenCells[2] = {'c', 0x7F};  // white on light grey
  struct ModeCase {
    ColourMode mode;
    int fg[3];
    int bg[3];
    bool bold[3];
  };
  const ModeCase cases[] = {
      {ColourMode::Indexed256, {227, 130, 231}, {19, 16, 248}, {false, false, false}},
      {ColourMode::Ansi16, {11, 3, 15}, {4, 0, 7}, {false, false, false}},
      {ColourMode::Ansi8, {3, 3, 7}, {4, 0, 7}, {true, false, true}},
  };
  for (const ModeCase& test : cases) {
    TerminalShadow shadow;
    std::string out;
    EncodeFrame(Frame{ScreenCells, 1, 1, ColourRegisterValues()},
                MakeOutputStyle(test.mode, GlyphSet::Unicode), shadow, out);
    VirtualTerminal terminal(80, 25);
    terminal.Feed(out);
    for (int x = 0; x < 3; ++x) {
      const VTermScreenCell cell = terminal.CellAt(x, 0);
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
      EXPECT_EQ(cell.fg.indexed.idx, test.fg[x]) << static_cast<int>(test.mode) << " cell " << x;
      EXPECT_EQ(cell.bg.indexed.idx, test.bg[x]) << static_cast<int>(test.mode) << " cell " << x;
      EXPECT_EQ(cell.attrs.bold != 0, test.bold[x]) << static_cast<int>(test.mode) << " cell " << x;
      EXPECT_EQ(cell.attrs.blink != 0, x == 1);
    }
  }
}

// With few colours two tints can fall on one; text then takes its next nearest colour,
// while text in the very tint of its background stays as invisible as on the PC.
TEST(FrameEncoder, TextStaysReadableWhereTwoTintsMeetInOneColour) {
  ConsoleSession session;
  LoadPalette();
  ScreenCells[0] = {'a', 0x10};  // the title: black on the dark tint of colour 1
  ScreenCells[1] = {'b', 0x00};  // black on black
  for (ColourMode mode : {ColourMode::Ansi8, ColourMode::Ansi16}) {
    TerminalShadow shadow;
    std::string out;
    EncodeFrame(Frame{ScreenCells, 1, 1, ColourRegisterValues()},
                MakeOutputStyle(mode, GlyphSet::Unicode), shadow, out);
    VirtualTerminal terminal(80, 25);
    terminal.Feed(out);
    const VTermScreenCell title = terminal.CellAt(0, 0);
    EXPECT_TRUE(title.fg.indexed.idx != title.bg.indexed.idx || title.attrs.bold)
        << static_cast<int>(mode);
    const VTermScreenCell hidden = terminal.CellAt(1, 0);
    EXPECT_TRUE(hidden.fg.indexed.idx == hidden.bg.indexed.idx && !hidden.attrs.bold)
        << static_cast<int>(mode);
  }
}

TEST(FrameEncoder, NearestColoursOfTheTerminalPalettes) {
  EXPECT_EQ(NearestOf256(0, 0, 0), 16);
  EXPECT_EQ(NearestOf256(255, 255, 255), 231);
  EXPECT_EQ(NearestOf256(95, 135, 175), 67);
  EXPECT_EQ(NearestOf256(128, 128, 128), 244);
  EXPECT_EQ(NearestStandard(170, 85, 0, 16), 3);
  EXPECT_EQ(NearestStandard(85, 85, 255, 16), 12);
  EXPECT_EQ(NearestStandard(85, 85, 255, 8), 4);
  EXPECT_EQ(ScaleLevel(0), 0);
  EXPECT_EQ(ScaleLevel(42), 170);
  EXPECT_EQ(ScaleLevel(63), 255);
}

// Without Unicode the shades come from the line-drawing set and the full block is a
// blank in the block's colour.
TEST(FrameEncoder, LineDrawingSetDrawsShadesAndBlocks) {
  ConsoleSession session;
  LoadPalette();
  DrawBackground();
  LineDrawingSet vt100{"\x1b(0", "\x1b(B", {}};
  vt100.Glyphs['a'] = 'a';
  TerminalShadow shadow;
  std::string out;
  EncodeFrame(Frame{ScreenCells, 1, 1, ColourRegisterValues()},
              MakeOutputStyle(ColourMode::Direct, GlyphSet::LineDrawing, vt100), shadow, out);
  VirtualTerminal terminal(80, 25);
  terminal.Feed(out);
  EXPECT_EQ(terminal.GlyphAt(0, 3), U'\u2592');  // B0 through the set's checkerboard
  EXPECT_EQ(terminal.GlyphAt(0, 1), U' ');       // DB in 01
  EXPECT_EQ(RgbOf(terminal.CellAt(0, 1).bg), ExpectedRgb(ColourRegisterValues(), 1));
  for (int x = 3; x < 19; ++x) {  // the title: ASCII as itself
    EXPECT_EQ(terminal.GlyphAt(x, 1),
              static_cast<char32_t>(ScreenCells[kScreenWidth + x].Character));
  }
  const size_t lastSwitch = out.rfind("\x1b(");
  ASSERT_NE(lastSwitch, std::string::npos);
  EXPECT_EQ(out[lastSwitch + 2], 'B') << "the frame ends in the normal set";
}

}  // namespace
}  // namespace areaedit
