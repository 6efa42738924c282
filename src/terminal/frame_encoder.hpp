#pragma once
// Brings what a terminal shows up to date with a console frame: the bytes that draw
// the cells changed since the last frame, then the cursor, for one write.
//
// Every cell goes out as its code page 437 glyph (or a plain stand-in where the
// terminal cannot show Unicode), never as its own byte, so no cell can move the
// cursor or send the terminal a command. Colours come from the frame's colour
// registers through the text-colour mapping, so retinted registers show, and a
// change of a register repaints the cells that use it.
//
// Written here rather than left to curses: curses would own the terminal and its
// signals, knows colour pairs rather than 256 freely retinted registers, and cannot
// write a frame into memory, where the tests and the benchmark read it.

#include <array>
#include <cstdint>
#include <string>

#include "console/terminal.hpp"

namespace areaedit {

// How many colours the terminal can show.
enum class ColourMode : uint8_t {
  Direct,      // 24-bit: the registers' own tints
  Indexed256,  // the nearest of the colour cube and grey ramp of the 256-colour palette
  Ansi16,      // the nearest of the 16 standard colours
  Ansi8,       // the nearest of 8; a bright foreground as bold
};
// With 16 or 8 colours a background is the nearest to its tint, and text the nearest
// colour that keeps it readable there: a contrast ratio of 3:1, or the tints' own where
// that is less, on the PC's standard colours and on xterm's alike.

// Which characters the terminal can show.
enum class GlyphSet : uint8_t {
  Unicode,      // every glyph in UTF-8
  LineDrawing,  // ASCII, with shades and lines from the terminal's line-drawing set
  Ascii,        // ASCII stand-ins only
};

// The terminal's line-drawing set: how to switch to it and back, and for each VT100
// line-drawing name (a printable ASCII byte) the byte that draws it there, 0 where
// the terminal lacks it.
struct LineDrawingSet {
  std::string Enter;
  std::string Leave;
  std::array<char, 128> Glyphs{};
};

// How one character byte of a cell goes out.
struct GlyphOut {
  char Bytes[4] = {};
  uint8_t Length = 0;
  bool LineDrawing = false;  // sent while the line-drawing set is on
  bool Blank = false;        // shows only its background
  bool Solid = false;        // a full block, sent as a blank in the foreground colour
};

struct OutputStyle {
  ColourMode Colours = ColourMode::Direct;
  std::array<GlyphOut, 256> Glyphs{};
  std::string LineDrawingOn;
  std::string LineDrawingOff;
};

OutputStyle MakeOutputStyle(ColourMode colours, GlyphSet glyphs,
                            const LineDrawingSet& lineDrawing = {});

// Colours and attributes as the terminal was told them. A colour is 0xRRGGBB in the
// direct mode and a palette number otherwise.
inline constexpr uint32_t kAnyColour = 0xFFFFFFFF;      // not visible: whatever it is
inline constexpr uint32_t kDefaultColour = 0xFFFFFFFE;  // the terminal's own
inline constexpr uint8_t kAnyFlags = 0xFF;
inline constexpr uint8_t kBoldFlag = 1;
inline constexpr uint8_t kBlinkFlag = 2;

struct Pen {
  uint32_t Foreground = kDefaultColour;
  uint32_t Background = kDefaultColour;
  uint8_t Flags = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct ShownCell {
  uint8_t Character = 0;
  Pen Look;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// What the terminal shows, as far as the frames sent so far tell.
struct TerminalShadow {
  std::array<ShownCell, kCellCount> Cells{};
  // False at the start and after anything else touched the screen (a resize, a
  // suspension): the next frame clears the screen and paints every cell.
  bool CellsKnown = false;
  // The terminal's current colours, as the last frame left them.
  Pen Current;
  bool CurrentKnown = false;
};

// Appends to out what brings a terminal showing shadow up to frame (the picture at
// the top left), and records in shadow what it will show then.
void EncodeFrame(const Frame& frame, const OutputStyle& style, TerminalShadow& shadow,
                 std::string& out);

// A 6-bit register level as an 8-bit one (0 to 63 onto 0 to 255).
uint8_t ScaleLevel(uint8_t level);
// The palette number (16 to 255) of the 256-colour palette's cube or grey ramp nearest
// to the colour.
int NearestOf256(uint8_t red, uint8_t green, uint8_t blue);
// The standard colour number (0 to count - 1, in the terminal's order: black, red,
// green, yellow, blue, magenta, cyan, white, then the bright ones) nearest to the
// colour; count is 8 or 16.
int NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count);

}  // namespace areaedit
