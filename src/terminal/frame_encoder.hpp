#pragma once
// Brings what a terminal shows up to date with a console frame: the bytes that draw
// the cells changed since the last frame, then the cursor, for one write.
//
// The encoder keeps, in the shadow, what the terminal shows and where its cursor
// stands, so that it sends only changed cells and takes the shortest way to each: a
// relative move, a carriage return, backspaces, or writing an unchanged cell again
// where that is shorter. Runs of blanks are erased where the terminal erases in the
// current background colour, cells that moved one cell along a row are moved by the
// terminal where it can, and runs of one glyph are repeated by it where it can. Colours come from
// the frame's colour registers through the text-colour mapping, so retinted registers show, and a
// change of a register repaints the cells that use it.
//
// Written here rather than left to curses: curses would own the terminal and its
// signals, knows colour pairs rather than 256 freely retinted registers, and cannot
// write a frame into memory, where the tests and the benchmark read it.

#include <array>
#include <cstdint>
#include <string>

#include "console/terminal.hpp"
#include "terminal/glyph_choice.hpp"
#include "terminal/palette_colours.hpp"

namespace areaedit {

struct OutputStyle {
  ColourMode Colours = ColourMode::Direct;
  GlyphTable Glyphs{};
  std::string LineDrawingOn;
  std::string LineDrawingOff;
  // Whether blanks may be erased instead of written: erase characters (ECH) and erase
  // to the end of the line (EL), each only where the terminal fills what it erases with
  // the current background colour.
  bool EraseCharacters = false;
  bool EraseLineEnd = false;
  // Whether clearing the screen (ED) fills it with the current background colour, as
  // terminals that erase in it do: a frame painted whole then starts from a screen
  // cleared in the background of most of its blanks, and sends none of those.
  bool ClearInBackground = false;
  // Whether the terminal inserts a blank at the cursor (ICH) and deletes the character
  // there (DCH), moving the rest of the row: a run of cells that moved one cell along a
  // row, as typing into the middle of a line moves them, is then moved by the terminal
  // instead of drawn again, where that is shorter.
  bool InsertDeleteCharacters = false;
  // Whether the terminal repeats the character just written (REP, ESC [ n b): a run of
  // one glyph in one look is then written once and repeated, where that is shorter.
  bool RepeatCharacter = false;
};

OutputStyle MakeOutputStyle(ColourMode colours, GlyphSet glyphs,
                            const LineDrawingSet& lineDrawing = {});

// Colours and attributes as the terminal was told them. A colour is 0xRRGGBB in the
// direct mode and a palette number otherwise.
inline constexpr uint32_t kAnyColour = 0xFFFFFFFF;      // not visible: whatever it is
inline constexpr uint32_t kDefaultColour = 0xFFFFFFFE;  // the terminal's own
inline constexpr uint8_t kAnyFlags = 0xFF;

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

// Where the terminal's cursor stands: a cell, or not known.
inline constexpr int kCursorUnknown = -1;
// Right of the last column: the cursor waits there to wrap, and only a carriage return
// or an absolute move takes it anywhere for sure.
inline constexpr int kCursorPastEnd = kScreenWidth;

// What the terminal shows, as far as the frames sent so far tell.
struct TerminalShadow {
  std::array<ShownCell, kCellCount> Cells{};
  // False at the start and after anything else touched the screen (a resize, a
  // suspension): the next frame clears the screen and paints every cell.
  bool CellsKnown = false;
  // The console cells the terminal's cells were drawn from, in the colours below: where
  // a frame's cell is the same, the terminal shows it as the frame wants already.
  ScreenBuffer DrawnFrom{};
  // The terminal's current colours, as the last frame left them.
  Pen Current;
  bool CurrentKnown = false;
  int CursorX = kCursorUnknown;  // 0 to 79, kCursorPastEnd or kCursorUnknown
  int CursorY = kCursorUnknown;
  // The terminal colours chosen for the tints of the last frame: worked out again only
  // when the tints change, once or twice a run, while a frame goes out for every key.
  bool ColoursKnown = false;
  ColourMode ColoursMode = ColourMode::Direct;
  TextTints Tints{};
  TextColours Colours{};
};

// What a cell in console terms looks like on the terminal: a blank (or a solid block)
// shows only a background, and leaves the foreground and flags open.
ShownCell WantedCell(Cell cell, const OutputStyle& style, const TextColours& colours);
// Whether a terminal whose colours are current shows a cell of look wanted as it is.
inline bool PenFits(const Pen& wanted, const Pen& current) {
  return (wanted.Foreground == kAnyColour || wanted.Foreground == current.Foreground) &&
         wanted.Background == current.Background &&
         (wanted.Flags == kAnyFlags || wanted.Flags == current.Flags);
}

// Appends to out what brings a terminal showing shadow up to frame (the picture at
// the top left), and records in shadow what it will show then. Only the frame's
// changed rows are looked at, unless the shadow is new or the tints changed. A shadow
// serves one style: a terminal whose style changes starts from a new shadow.
void EncodeFrame(const Frame& frame, const OutputStyle& style, TerminalShadow& shadow,
                 std::string& out);

}  // namespace areaedit
