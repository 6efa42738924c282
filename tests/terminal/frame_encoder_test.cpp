#include "terminal/frame_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "screen/background.hpp"
#include "support/session.hpp"
#include "terminal/palette_256.hpp"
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

// Feeds terminal the bytes that draw the console's cells on a blank terminal of style.
void ShowCells(const OutputStyle& style, VirtualTerminal& terminal) {
  TerminalShadow shadow;
  std::string out;
  EncodeFrame(Frame{ScreenCells, 1, 1, ColourRegisterValues()}, style, shadow, out);
  terminal.Feed(out);
}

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

// The encoder knows where the cursor is after each frame and moves it only when it must.
TEST_F(PictureFrame, UnchangedFrameSendsNothingButACursorMove) {
  Encode(direct);
  EXPECT_EQ(Encode(direct), "");
  MoveCursor(1, 1);
  EXPECT_EQ(Encode(direct), "\x1b[1H");
  MoveCursor(1, 2);
  EXPECT_EQ(Encode(direct), "\n");
  MoveCursor(4, 2);
  EXPECT_EQ(Encode(direct), "\x1b[3C");
  MoveCursor(2, 2);
  EXPECT_EQ(Encode(direct), "\b\b");
  EXPECT_EQ(Encode(direct), "");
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

// Whatever bytes a name holds, the only control bytes sent are the encoder's own: the
// Esc that begins its sequences and the cursor moves CR, LF and BS; every cell shows
// its glyph in its own place.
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
        ASSERT_TRUE(byte == 0x1B || byte == '\r' || byte == '\n' || byte == '\b') << "at " << i;
        if (byte == 0x1B) {
          ASSERT_TRUE(out[i + 1] == '[' || out[i + 1] == '(') << "at " << i;
        }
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
  EXPECT_EQ(Encode(direct), "");
}

// The other colour modes: the nearest colours, bold with 8 where it helps, and the
// blink bit.
TEST(FrameEncoder, ColourModesPickTheNearestColours) {
  ConsoleSession session;        // the standard registers
  ScreenCells[0] = {'a', 0x1E};  // yellow on blue
  ScreenCells[1] = {'b', 0x86};  // blinking brown on black
  ScreenCells[2] = {'c', 0x4F};  // white on red
  struct ModeCase {
    ColourMode mode;
    int fg[3];
    int bg[3];
    bool bold[3];
  };
  const ModeCase cases[] = {
      {ColourMode::Indexed256, {227, 130, 231}, {19, 16, 124}, {false, false, false}},
      {ColourMode::Ansi16, {11, 3, 15}, {4, 0, 1}, {false, false, false}},
      // Bold only where it brings the text nearer its colour: yellow (bold brown) would be
      // brown on blue where bold does not brighten, unreadable; grey is readable.
      {ColourMode::Ansi8, {7, 3, 7}, {4, 0, 1}, {false, false, true}},
  };
  for (const ModeCase& test : cases) {
    VirtualTerminal terminal(80, 25);
    ShowCells(MakeOutputStyle(test.mode, GlyphSet::Unicode), terminal);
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
    VirtualTerminal terminal(80, 25);
    ShowCells(MakeOutputStyle(mode, GlyphSet::Unicode), terminal);
    const VTermScreenCell title = terminal.CellAt(0, 0);
    EXPECT_NE(title.fg.indexed.idx, title.bg.indexed.idx) << static_cast<int>(mode);
    const VTermScreenCell hidden = terminal.CellAt(1, 0);
    EXPECT_TRUE(hidden.fg.indexed.idx == hidden.bg.indexed.idx && !hidden.attrs.bold)
        << static_cast<int>(mode);
  }
}

// The standard colours as terminals show them, from the PC's own intensities to xterm's
// defaults (brown or yellow for 3, a mid grey or nearly white for 7): text is readable
// only when it is so on both.
constexpr uint32_t kPcColours[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                     0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                     0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
constexpr uint32_t kXtermColours[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                        0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The contrast ratio of the accessibility guidelines, from sRGB.
double ContrastRatio(uint32_t a, uint32_t b) {
  auto luminance = [](uint32_t rgb) {
    auto linear = [](uint32_t level) {
      const double c = level / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear((rgb >> 8) & 0xFF) +
           0.0722 * linear(rgb & 0xFF);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double ShownContrast(int foreground, int background) {
  return std::min(ContrastRatio(kPcColours[foreground], kPcColours[background]),
                  ContrastRatio(kXtermColours[foreground], kXtermColours[background]));
}

// Every attribute the editor draws text in, and every one of the picture.
std::vector<uint8_t> AttributesInUse() {
  std::set<uint8_t> attributes = {0x5F, 0x5B, 0x0F, 0x07, 0x0C, 0x04, 0x0A,
                                  0x06, 0x09, 0x0E, 0x10, 0x12, 0x0B, 0x0D};
  for (int i = 1; i < kPictureBytes; i += 2) attributes.insert(BackgroundPicture[i]);
  return {attributes.begin(), attributes.end()};
}

uint8_t Level(uint32_t rgb, int shift) {
  return static_cast<uint8_t>((rgb >> shift) & 0xFF);
}

// The contrast of text in palette colour foreground on background as terminals show
// them: the standard 16 anywhere between the PC's and xterm's, the cube and ramp as
// their numbers say.
double PaletteContrast(int foreground, int background) {
  if (foreground < 16 && background < 16) return ShownContrast(foreground, background);
  auto rgb = [](int index) {
    const Rgb colour = ColourOf256(index);
    return static_cast<uint32_t>(colour.Red << 16 | colour.Green << 8 | colour.Blue);
  };
  return ContrastRatio(rgb(foreground), rgb(background));
}

struct ShownColours {
  int foreground;  // bold taken as not brightening: many terminals draw it in the same colour
  int background;
};

// The editor's tints, each attribute drawn once in mode: what the terminal shows.
std::vector<ShownColours> ShowAttributes(const std::vector<uint8_t>& attributes, ColourMode mode) {
  for (size_t i = 0; i < attributes.size(); ++i) ScreenCells[i] = {'x', attributes[i]};
  VirtualTerminal terminal(80, 25);
  ShowCells(MakeOutputStyle(mode, GlyphSet::Unicode), terminal);
  std::vector<ShownColours> shown;
  for (size_t i = 0; i < attributes.size(); ++i) {
    const VTermScreenCell cell = terminal.CellAt(static_cast<int>(i), 0);
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
    shown.push_back({cell.fg.indexed.idx, cell.bg.indexed.idx});
  }
  return shown;
}

const struct {
  ColourMode mode;
  int count;
} kFewColourModes[] = {
    {ColourMode::Ansi8, 8}, {ColourMode::Ansi16, 16}, {ColourMode::Indexed256, 256}};

// Every attribute the editor draws keeps its text readable with bold taken as not
// brightening (the title and the credit line came out bold black on black with 8): the
// contrast of its tints up to 3:1 (the selected line's white on dark olive came out
// bright yellow on yellow, 1.6:1 on xterm). A background is the nearest colour to its
// tint, but for the frame's.
TEST(FrameEncoder, TextInEveryAttributeInUseStaysReadableWithoutBrightBold) {
  ConsoleSession session;
  LoadPalette();
  const std::vector<uint8_t> attributes = AttributesInUse();
  const ColourRegisters& registers = ColourRegisterValues();
  for (const auto [mode, count] : kFewColourModes) {
    const std::vector<ShownColours> shown = ShowAttributes(attributes, mode);
    for (size_t i = 0; i < attributes.size(); ++i) {
      SCOPED_TRACE(::testing::Message()
                   << count << " colours, attribute 0x" << std::hex << int{attributes[i]});
      const uint32_t text = ExpectedRgb(registers, attributes[i] & 0x0F);
      const int backColour = (attributes[i] >> 4) & 0x07;
      const uint32_t back = ExpectedRgb(registers, backColour);
      const double wanted = std::min(3.0, ContrastRatio(text, back));
      EXPECT_GE(PaletteContrast(shown[i].foreground, shown[i].background), wanted)
          << "text " << shown[i].foreground << " on " << shown[i].background;
      if (count < 256 && (backColour < 1 || backColour > 4)) {
        EXPECT_EQ(shown[i].background,
                  NearestStandard(Level(back, 16), Level(back, 8), Level(back, 0), count));
      }
    }
  }
}

// The frame shades from colour 1 at the top to 4 at the bottom, each step drawn on the
// one before and each on black: every step stays a visible change of colour in every
// mode; with 256 colours the steps keep their order of lightness (teal became grey
// between teal and olive) and every tint its hue.
TEST(FrameEncoder, TheFrameKeepsVisibleStepsAndTheTintsTheirHue) {
  ConsoleSession session;
  LoadPalette();
  const std::vector<uint8_t> blanks = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
  for (const auto [mode, count] : kFewColourModes) {
    SCOPED_TRACE(::testing::Message() << count << " colours");
    const std::vector<ShownColours> shown = ShowAttributes(blanks, mode);
    for (int c = 1; c <= 4; ++c) {
      EXPECT_NE(shown[c].background, shown[c - 1].background) << "colour " << c;
      EXPECT_NE(shown[c].background, shown[0].background) << "colour " << c;
    }
    if (count < 256) {
      // The tints turn from a blue green to an orange brown; with 8 or 16 colours the
      // frame keeps that order by hue (it alternated grey, yellow, grey, yellow with
      // 16): cyan, green, brown (yellow on xterm), red.
      std::vector<int> frame;
      for (int c = 1; c <= 4; ++c) frame.push_back(shown[c].background);
      EXPECT_EQ(frame, (std::vector<int>{6, 2, 3, 1}));
      continue;
    }
    for (int c = 2; c <= 4; ++c) {
      EXPECT_GT(ToOkLab(ColourOf256(shown[c].background)).L,
                ToOkLab(ColourOf256(shown[c - 1].background)).L)
          << "colour " << c;
    }
    for (int c = 0; c < 8; ++c) {
      const uint32_t tint = ExpectedRgb(ColourRegisterValues(), c);
      const OkLab wanted = ToOkLab({Level(tint, 16), Level(tint, 8), Level(tint, 0)});
      if (Chroma(wanted) < kHueBearingChroma) continue;
      EXPECT_LE(HueDifference(ToOkLab(ColourOf256(shown[c].background)), wanted), kHueTolerance)
          << "colour " << c;
    }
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

// A full block goes out as a blank in its colour whatever the terminal can show (in
// DejaVu Sans Mono the block glyph leaves a dark seam at its top), and so does a half
// block whose halves have one colour; other half blocks stay glyphs.
TEST(FrameEncoder, FullBlocksAndOneColouredHalfBlocksAreBlanks) {
  ConsoleSession session;
  LoadPalette();
  ScreenCells[0] = {0xDB, 0x01};
  ScreenCells[1] = {0xDB, 0x8E};
  ScreenCells[2] = {0xDC, 0x44};
  ScreenCells[3] = {0xDF, 0x33};
  ScreenCells[4] = {0xDC, 0x01};
  LineDrawingSet vt100{"\x1b(0", "\x1b(B", {}};
  vt100.Glyphs['a'] = 'a';
  for (GlyphSet glyphs : {GlyphSet::Unicode, GlyphSet::LineDrawing, GlyphSet::Ascii}) {
    SCOPED_TRACE(static_cast<int>(glyphs));
    VirtualTerminal terminal(80, 25);
    ShowCells(MakeOutputStyle(ColourMode::Direct, glyphs, vt100), terminal);
    const ColourRegisters& registers = ColourRegisterValues();
    const uint32_t background[] = {ExpectedRgb(registers, 1), ExpectedRgb(registers, 14),
                                   ExpectedRgb(registers, 4), ExpectedRgb(registers, 3)};
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(terminal.GlyphAt(x, 0), U' ') << x;
      EXPECT_EQ(RgbOf(terminal.CellAt(x, 0).bg), background[x]) << x;
    }
    EXPECT_NE(terminal.GlyphAt(4, 0), U' ');
  }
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

// An encoder of one style and the libvterm screen it draws on, shown the console's
// frame after frame.
struct EncodedScreen {
  explicit EncodedScreen(const OutputStyle& shownStyle) : style(shownStyle) {}
  // The bytes that brought the screen up to the console's cells and cursor.
  std::string Show() {
    std::string out;
    EncodeFrame(Frame{ScreenCells, CursorColumn(), CursorRow(), ColourRegisterValues()}, style,
                shadow, out);
    screen.Feed(out);
    bytes += out.size();
    return out;
  }
  std::string Difference() const {
    return DifferenceFromConsole(screen, ScreenCells, ColourRegisterValues(), CursorColumn(),
                                 CursorRow());
  }

  OutputStyle style;
  VirtualTerminal screen{80, 25};
  TerminalShadow shadow;
  size_t bytes = 0;
};

// A long run of random frames (text, blank runs in several backgrounds, blocks, moves
// of the cursor), now and then painted whole as after a resize, each fed into libvterm:
// with erasing (and clearing in a background) and without it, the screen is the
// console's, cell for cell, after every frame, and erasing costs less.
TEST(FrameEncoder, ErasingAndPlainBlanksShowTheSameScreen) {
  ConsoleSession session;
  LoadPalette();
  DrawBackground();
  EncodedScreen plain(MakeOutputStyle(ColourMode::Direct, GlyphSet::Unicode));
  EncodedScreen erasing(plain.style);
  erasing.style.EraseCharacters = true;
  erasing.style.EraseLineEnd = true;
  erasing.style.ClearInBackground = true;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  bool erasedToLineEnd = false, erasedCharacters = false;
  for (int frame = 0; frame < 300; ++frame) {
    for (int change = next(4); change >= 0; --change) {
      const int y = static_cast<int>(next(25));
      const int x = static_cast<int>(next(80));
      const int length = static_cast<int>(next(80 - x)) + 1;
      const auto attribute = static_cast<uint8_t>(next(256));
      const uint8_t kinds[] = {0x00, 0x20, 0xDB, 'a', 0xB1};
      const uint8_t character = kinds[next(5)];
      for (int i = 0; i < length; ++i) {
        ScreenCells[y * kScreenWidth + x + i] = {
            character == 'a' ? static_cast<uint8_t>('a' + next(26)) : character, attribute};
      }
    }
    MoveCursor(static_cast<int>(next(80)) + 1, static_cast<int>(next(25)) + 1);
    if (frame % 50 == 49) plain.shadow.CellsKnown = erasing.shadow.CellsKnown = false;
    plain.Show();
    const std::string erasingOut = erasing.Show();
    ASSERT_EQ(plain.Difference(), "") << "plain, frame " << frame;
    ASSERT_EQ(erasing.Difference(), "") << "erasing, frame " << frame;
    // Cleared in a background colour, not the terminal's own.
    if (frame % 50 == 49) {
      EXPECT_EQ(erasingOut.find("\x1b[0;48;2;"), 0u) << "frame " << frame;
    }
    erasedToLineEnd = erasedToLineEnd || erasingOut.find("\x1b[K") != std::string::npos;
    erasedCharacters = erasedCharacters || erasingOut.find('X') != std::string::npos;
  }
  EXPECT_TRUE(erasedToLineEnd && erasedCharacters);
  EXPECT_LT(erasing.bytes, plain.bytes);
}

// The picture on a fresh console, drawn in 24-bit colour by a terminal that erases, and
// a seeded source of random numbers below a bound: what the random-frame tests of one
// ability against the plain style start from.
struct RandomFrames {
  explicit RandomFrames(uint32_t start) : seed(start) {
    LoadPalette();
    DrawBackground();
    plain.style.EraseCharacters = true;
    plain.style.EraseLineEnd = true;
  }
  uint32_t Next(uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  }
  ConsoleSession session;
  EncodedScreen plain{MakeOutputStyle(ColourMode::Direct, GlyphSet::Unicode)};
  uint32_t seed;
};

// Random frames of runs of one glyph in one colour, ending anywhere and often on the
// row's last two cells, each fed into libvterm: with the terminal repeating the glyph
// and without, the screen is the console's, cell for cell, after every frame, and
// repeating costs less.
TEST(FrameEncoder, RepeatedGlyphsShowTheSameScreen) {
  RandomFrames random(2512);
  EncodedScreen& plain = random.plain;
  EncodedScreen repeating(plain.style);
  repeating.style.RepeatCharacter = true;
  auto next = [&random](uint32_t below) { return random.Next(below); };
  bool repeated = false;
  for (int frame = 0; frame < 300; ++frame) {
    for (int change = next(4); change >= 0; --change) {
      const int y = static_cast<int>(next(25));
      const int end = next(3) == 0 ? 78 + static_cast<int>(next(2)) : static_cast<int>(next(80));
      const int x = static_cast<int>(next(static_cast<uint32_t>(end) + 1));
      const Cell cell{static_cast<uint8_t>("a \xB0\xB1\xDB"[next(5)]),
                      static_cast<uint8_t>(next(256))};
      for (int i = x; i <= end; ++i) ScreenCells[y * kScreenWidth + i] = cell;
    }
    MoveCursor(static_cast<int>(next(80)) + 1, static_cast<int>(next(25)) + 1);
    plain.Show();
    const std::string repeatingOut = repeating.Show();
    ASSERT_EQ(plain.Difference(), "") << "plain, frame " << frame;
    ASSERT_EQ(repeating.Difference(), "") << "repeating, frame " << frame;
    for (size_t i = 2; i < repeatingOut.size(); ++i) {
      const char before = repeatingOut[i - 1];
      repeated = repeated || (repeatingOut[i] == 'b' && (before == '[' || std::isdigit(before)));
    }
  }
  EXPECT_TRUE(repeated);
  EXPECT_LT(repeating.bytes, plain.bytes);
}

// Random frames in which runs of a row move one cell, right (a character typed into the
// middle of a line) or left (one deleted), among plain changes, up to the row's last
// cell, each fed into libvterm: with the terminal moving the cells and without, the
// screen is the console's, cell for cell, after every frame, and moving costs less.
TEST(FrameEncoder, CellsMovedByTheTerminalShowTheSameScreen) {
  RandomFrames random(4711);
  EncodedScreen& plain = random.plain;
  EncodedScreen moving(plain.style);
  moving.style.InsertDeleteCharacters = true;
  auto next = [&random](uint32_t below) { return random.Next(below); };
  // Mostly from a few cells, so that neighbours are often alike, as in text and blanks.
  auto randomCell = [&] {
    if (next(4)) {
      return Cell{static_cast<uint8_t>("ab \xB0"[next(4)]),
                  next(2) ? uint8_t{0x1E} : uint8_t{0x07}};
    }
    return Cell{static_cast<uint8_t>('a' + next(26)), static_cast<uint8_t>(next(256))};
  };
  bool inserted = false, deleted = false;
  for (int frame = 0; frame < 300; ++frame) {
    const int y = static_cast<int>(next(25));
    const int first = static_cast<int>(next(70));
    const int last =
        next(3) == 0 ? kScreenWidth - 1 : first + 2 + static_cast<int>(next(78 - first));
    Cell* row = &ScreenCells[y * kScreenWidth];
    if (next(2)) {
      // Now and then the cell at the near end stays as it was, as when the character
      // typed is the one that was there.
      for (int x = last; x > first; --x) row[x] = row[x - 1];
      if (next(4)) row[first] = randomCell();
    } else {
      for (int x = first; x < last; ++x) row[x] = row[x + 1];
      if (next(4)) row[last] = randomCell();
    }
    if (next(3) == 0) ScreenCells[next(kCellCount)] = randomCell();
    MoveCursor(first + 2, y + 1);
    plain.Show();
    const std::string movingOut = moving.Show();
    if (frame == 0) {  // the first frame paints everything either way
      plain.bytes = moving.bytes = 0;
      continue;
    }
    ASSERT_EQ(plain.Difference(), "") << "plain, frame " << frame;
    ASSERT_EQ(moving.Difference(), "") << "moving, frame " << frame;
    inserted = inserted || movingOut.find("\x1b[@") != std::string::npos;
    deleted = deleted || movingOut.find("\x1b[P") != std::string::npos;
  }
  EXPECT_TRUE(inserted && deleted);
  EXPECT_LT(moving.bytes * 2, plain.bytes);
}

}  // namespace
}  // namespace areaedit
