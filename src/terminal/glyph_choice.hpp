#pragma once
// What each code page 437 byte of a cell goes out as on a terminal: its glyph in UTF-8,
// a glyph of the terminal's line-drawing set, or an ASCII stand-in, never the byte
// itself, so that no cell can move the cursor or send the terminal a command.

#include <array>
#include <cstdint>
#include <string>

namespace areaedit {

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
  bool HalfBlock = false;    // a half block: a blank where both halves have one colour
};

using GlyphTable = std::array<GlyphOut, 256>;

GlyphTable ChooseGlyphs(GlyphSet glyphs, const LineDrawingSet& lineDrawing);

}  // namespace areaedit
